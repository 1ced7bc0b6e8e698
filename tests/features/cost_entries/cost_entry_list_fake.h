#pragma once

#include "core/async/shared_result.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <memory>

// Test doubles of the cost entry list, header-only because every test file builds into its own
// executable.

// Request functions for the cost entry list API whose replies the test hands over, at once (queued)
// or later (held).
struct CostEntryListFake
{
    struct Call
    {
        QString path;
        QueryParameters query;
        SharedResult<Json> reply;
    };
    QList<Call> gets;
    QList<Call> deletes;
    // Replies given at once, in order, to GETs of that path (or to any GET under "*").
    QMap<QString, QList<Json>> queuedGets;
    QList<Json> queuedDeletes;

    static std::shared_ptr<CostEntryListFake> create() { return std::make_shared<CostEntryListFake>(); }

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

inline QCoro::Task<Json> costEntryFakeReply(SharedResult<Json> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<ApiResponse> costEntryFakeEnvelope(SharedResult<Json> reply)
{
    co_return ApiResponse::fromJson(co_await reply);
}

inline ApiOperations costEntryFakeOperations(const std::shared_ptr<CostEntryListFake> &fake)
{
    ApiOperations operations;
    operations.del = [fake](QString path) {
        CostEntryListFake::Call call{path, {}, {}};
        if (!fake->queuedDeletes.isEmpty()) {
            call.reply.setValue(fake->queuedDeletes.takeFirst());
        }
        fake->deletes.append(call);
        return costEntryFakeEnvelope(call.reply);
    };
    operations.rawGet = [fake](QString path, QueryParameters query) {
        CostEntryListFake::Call call{path, query, {}};
        for (const QString &key : {path, QStringLiteral("*")}) {
            QList<Json> &queued = fake->queuedGets[key];
            if (!queued.isEmpty()) {
                call.reply.setValue(queued.takeFirst());
                break;
            }
        }
        fake->gets.append(call);
        return costEntryFakeReply(call.reply);
    };
    return operations;
}

inline std::shared_ptr<DesktopProjectCostEntryListRepository>
costEntryFakeRepository(const std::shared_ptr<CostEntryListFake> &fake)
{
    return std::make_shared<DesktopProjectCostEntryListRepository>(
        DesktopProjectCostEntryListApi(costEntryFakeOperations(fake)));
}

inline const QString costEntryListPath = QStringLiteral("/erp/project/cost-entry/list");
inline const QString costEntrySummaryPath = QStringLiteral("/erp/project/cost-entry/personal-summary");

// One list row: the id, and the payment facts that lock a supplier-credit entry.
inline Json costEntryRow(const QString &id, const QString &method = QStringLiteral("bank_transfer"),
                         const QString &paymentStatus = QStringLiteral("unpaid"),
                         const QString &paymentApplyId = QString())
{
    Json row{{"costEntryId", id.toStdString()},
             {"entryType", "project_payment"},
             {"projectNameSnapshot", "项目" + id.toStdString()},
             {"costAmount", "100.00"},
             {"paymentMethod", method.toStdString()},
             {"paymentStatus", paymentStatus.toStdString()}};
    if (!paymentApplyId.isEmpty()) {
        row["paymentApplyId"] = paymentApplyId.toStdString();
    }
    return row;
}

// {"code":200,"rows":[...],"total":total} with plain rows of the given ids.
inline Json costEntryPage(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back(costEntryRow(id));
    }
    return {{"code", 200}, {"msg", "ok"}, {"rows", rows}, {"total", total}};
}

inline Json costEntrySummary(const Json &data)
{
    return {{"code", 200}, {"data", data}};
}
