#pragma once

#include "core/async/shared_result.h"
#include "features/cost_entries/types/desktop_cost_entry_type_api.h"

#include <QtCore/QList>

#include <memory>

// Test doubles, header-only because every test file builds into its own executable.

// Request functions for the cost entry type API whose replies the test hands over, at once (queued)
// or later (through the call's reply).
struct CostEntryTypeFake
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

    static std::shared_ptr<CostEntryTypeFake> create() { return std::make_shared<CostEntryTypeFake>(); }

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

inline QCoro::Task<Json> costTypeFakeBody(SharedResult<Json> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<ApiResponse> costTypeFakeEnvelope(SharedResult<Json> reply)
{
    co_return ApiResponse::fromJson(co_await reply);
}

inline ApiOperations fakeCostEntryTypeOperations(const std::shared_ptr<CostEntryTypeFake> &fake)
{
    const auto record = [fake](QString method, QString path, QueryParameters query, Json body) {
        CostEntryTypeFake::Call call{method, path, query, body, {}};
        if (!fake->queued.isEmpty()) {
            call.reply.setValue(fake->queued.takeFirst());
        }
        fake->calls.append(call);
        return call.reply;
    };
    ApiOperations operations;
    operations.rawGet = [record](QString path, QueryParameters query) {
        return costTypeFakeBody(record(QStringLiteral("GET"), path, query, Json()));
    };
    operations.post = [record](QString path, Json body) {
        return costTypeFakeEnvelope(record(QStringLiteral("POST"), path, {}, body));
    };
    operations.put = [record](QString path, Json body) {
        return costTypeFakeEnvelope(record(QStringLiteral("PUT"), path, {}, body));
    };
    operations.del = [record](QString path) {
        return costTypeFakeEnvelope(record(QStringLiteral("DELETE"), path, {}, Json()));
    };
    return operations;
}

// {"code":200,"rows":[...],"total":total} with types of the given ids.
inline Json costTypePage(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"typeId", id.toStdString()},
                        {"typeName", "类型" + id.toStdString()},
                        {"entryType", "project_payment"},
                        {"status", "enabled"},
                        {"sortOrder", 1}});
    }
    return {{"code", 200}, {"msg", "ok"}, {"rows", rows}, {"total", total}};
}

inline Json costTypeDetail(const QString &id)
{
    return {{"code", 200},
            {"data",
             {{"typeId", id.toStdString()},
              {"typeName", "类型" + id.toStdString()},
              {"entryType", "admin_payment"},
              {"status", "disabled"},
              {"sortOrder", 2.5},
              {"remark", "备注"}}}};
}

inline Json costTypeOk()
{
    return {{"code", 200}, {"msg", "操作成功"}};
}
