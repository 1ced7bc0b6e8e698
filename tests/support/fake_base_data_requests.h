#pragma once

#include "core/api_response.h"
#include "core/async/shared_result.h"
#include "core/net/api_operations.h"

#include <QtCore/QList>

#include <memory>

// The GETs, POSTs, PUTs and DELETEs of a base-data API, as request functions whose replies the test
// hands over, at once (queued) or later (through the call's reply). Header-only because every test
// file builds into its own executable.
struct FakeBaseDataRequests
{
    struct Call
    {
        QString method;
        QString path;
        QueryParameters query;
        Json body;
        SharedResult<Json> reply;
    };
    QList<Call> calls;
    // Replies given at once, in order, to calls that find none pending.
    QList<Json> queued;

    static std::shared_ptr<FakeBaseDataRequests> create() { return std::make_shared<FakeBaseDataRequests>(); }

    QList<Call> of(const QString &method) const
    {
        QList<Call> found;
        for (const Call &call : calls) {
            if (call.method == method) {
                found.append(call);
            }
        }
        return found;
    }
    // The list reads: GETs of a path ending in "/list".
    QList<Call> lists() const
    {
        QList<Call> found;
        for (const Call &call : calls) {
            if (call.method == QStringLiteral("GET") && call.path.endsWith(QStringLiteral("/list"))) {
                found.append(call);
            }
        }
        return found;
    }
    int writes() const { return int(calls.size() - of(QStringLiteral("GET")).size()); }
    // Answers the oldest call still waiting.
    void answer(const Json &body)
    {
        for (Call &call : calls) {
            if (!call.reply.isDone()) {
                call.reply.setValue(body);
                return;
            }
        }
    }
};

inline QCoro::Task<Json> fakeBaseDataBody(SharedResult<Json> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<ApiResponse> fakeBaseDataEnvelope(SharedResult<Json> reply)
{
    co_return ApiResponse::fromJson(co_await reply);
}

// The operations a base-data API takes, answering from the fake.
inline ApiOperations fakeBaseDataOperations(const std::shared_ptr<FakeBaseDataRequests> &fake)
{
    const auto record = [fake](QString method, QString path, QueryParameters query, Json body) {
        FakeBaseDataRequests::Call call{method, path, query, body, {}};
        if (!fake->queued.isEmpty()) {
            call.reply.setValue(fake->queued.takeFirst());
        }
        fake->calls.append(call);
        return call.reply;
    };
    ApiOperations operations;
    operations.rawGet = [record](QString path, QueryParameters query) {
        return fakeBaseDataBody(record(QStringLiteral("GET"), path, query, Json()));
    };
    operations.post = [record](QString path, Json body) {
        return fakeBaseDataEnvelope(record(QStringLiteral("POST"), path, {}, body));
    };
    operations.put = [record](QString path, Json body) {
        return fakeBaseDataEnvelope(record(QStringLiteral("PUT"), path, {}, body));
    };
    operations.del = [record](QString path) {
        return fakeBaseDataEnvelope(record(QStringLiteral("DELETE"), path, {}, Json()));
    };
    return operations;
}
