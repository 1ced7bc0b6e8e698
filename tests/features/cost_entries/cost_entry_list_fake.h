#pragma once

#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

#include "support/fake_list_requests.h"

#include <memory>

// Test doubles of the cost entry list, header-only because every test file builds into its own
// executable.

// Request functions for the cost entry list API whose replies the test hands over, at once (queued)
// or later (held).
using CostEntryListFake = FakeListRequests;

inline std::shared_ptr<DesktopProjectCostEntryListRepository>
costEntryFakeRepository(const std::shared_ptr<CostEntryListFake> &fake)
{
    return std::make_shared<DesktopProjectCostEntryListRepository>(
        DesktopProjectCostEntryListApi(fakeListOperations(fake)));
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
