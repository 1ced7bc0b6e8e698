#pragma once

#include "core/api_response.h"
#include "core/async/shared_result.h"
#include "core/net/api_operations.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <memory>

// The raw GETs and DELETEs of a list API, as request functions whose replies the test hands over, at
// once (queued) or later (held, through the call's reply). Header-only because every test file builds
// into its own executable.
struct FakeListRequests
{
    struct Call
    {
        QString path;
        QueryParameters query;
        SharedResult<Json> reply;
    };
    // The key of queuedGets whose replies go to a GET of any path.
    static inline const QString anyPath = QStringLiteral("*");

    QList<Call> gets;
    QList<Call> deletes;
    // Replies given at once, in order, to GETs of that path, else to any GET under anyPath.
    QMap<QString, QList<Json>> queuedGets;
    QList<Json> queuedDeletes;

    static std::shared_ptr<FakeListRequests> create() { return std::make_shared<FakeListRequests>(); }

    QList<Call> getsOf(const QString &path) const
    {
        QList<Call> found;
        for (const Call &call : gets) {
            if (call.path == path) {
                found.append(call);
            }
        }
        return found;
    }
};

inline QCoro::Task<Json> fakeListReply(SharedResult<Json> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<ApiResponse> fakeListEnvelope(SharedResult<Json> reply)
{
    co_return ApiResponse::fromJson(co_await reply);
}

// The operations a list API takes, answering from the fake.
inline ApiOperations fakeListOperations(const std::shared_ptr<FakeListRequests> &fake)
{
    ApiOperations operations;
    operations.del = [fake](QString path) {
        FakeListRequests::Call call{path, {}, {}};
        if (!fake->queuedDeletes.isEmpty()) {
            call.reply.setValue(fake->queuedDeletes.takeFirst());
        }
        fake->deletes.append(call);
        return fakeListEnvelope(call.reply);
    };
    operations.rawGet = [fake](QString path, QueryParameters query) {
        FakeListRequests::Call call{path, query, {}};
        for (const QString &key : {path, FakeListRequests::anyPath}) {
            QList<Json> &queued = fake->queuedGets[key];
            if (!queued.isEmpty()) {
                call.reply.setValue(queued.takeFirst());
                break;
            }
        }
        fake->gets.append(call);
        return fakeListReply(call.reply);
    };
    return operations;
}
