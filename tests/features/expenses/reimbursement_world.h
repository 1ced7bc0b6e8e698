/*
 * Fills the expense service with a list of generated reimbursements and hands out the repository
 * and controller that read it. The records are computed from their index, so a test can work out
 * which rows a filter, a sort or a page should give. The controller gets a fixed clock one day
 * after the newest record, which keeps results that depend on today the same on any date.
 */
#pragma once

#include "core/net/api_client.h"
#include "features/expenses/desktop_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_repository.h"

#include "features/expenses/expense_apply_world.h"

#include <QtCore/QDateTime>

#include <memory>

// The reimbursement list over the factory routes of the local service: 23 project reimbursements of
// 2026 (ids 7001 to 7023, the newest first, eleven days apart; amounts from 100.50 up; every fourth
// in approval), one company
// reimbursement the list never shows, the object storage's files 11 and 12.
struct ReimbursementWorld : ExpenseApplyWorld
{
    explicit ReimbursementWorld(ExpenseApplyRoutesSeed seed = listSample())
        : ExpenseApplyWorld(std::move(seed))
    {}

    // Builds a record from its index with cycles of two to five values. Index 7 gives 7008 of
    // project 1003, dated 2026-10-02 at 18:00:00, for 107.5, issued, not submitted, by 演示管理员. Some
    // indexes break the pattern: 0 has files, 2 has a text amount, 4 has no project name and 6 has
    // an amount that is no number.
    static nlohmann::ordered_json listed(int index)
    {
        const std::string id = std::to_string(7001 + index);
        const char *const statuses[] = {"approving", "approved", "rejected", "not_submitted"};
        const char *const invoices[] = {"unissued", "issued", "not_required"};
        // The list's unsorted order is the newest first: 7001 is the newest, 7023 the oldest.
        const std::string day = QDate(2026, 12, 18).addDays(-11 * index).toString(Qt::ISODate).toStdString();
        return {{"reimbursementId", id},
                {"reimbursementType", "project"},
                {"projectId", 1001 + index % 5},
                {"projectNameSnapshot", index == 4 ? "" : "项目 " + std::to_string(1001 + index % 5)},
                {"clientNameSnapshot", "客户公司 " + std::to_string(index % 5)},
                {"clientPrincipalSnapshot", "负责人 " + std::to_string(index % 5)},
                {"projectManagerNameSnapshot", "经理 " + std::to_string(index % 5)},
                {"reimbursementUserName", index % 2 == 0 ? "张伟" : "演示管理员"},
                {"reimbursementDate", day + (index % 3 == 0 ? "T09:30:00" : " 18:00:00")},
                {"reimbursementAmount", index == 6   ? nlohmann::ordered_json("待核")
                                        : index == 2 ? nlohmann::ordered_json("88.00")
                                                     : nlohmann::ordered_json(100.5 + index)},
                {"invoiceStatus", invoices[index % 3]},
                {"approveStatus", statuses[index % 4]},
                {"attachmentUrl", index == 0 ? "11,12" : ""},
                {"remark", "现场差旅"}};
    }

    static ExpenseApplyRoutesSeed listSample()
    {
        ExpenseApplyRoutesSeed seed = sample();
        seed.factory.records.clear();
        for (int index = 0; index < 23; ++index) {
            seed.factory.records.push_back(listed(index));
        }
        // Shares its date, 2026-05-01, with record 7022, so a date filter cannot tell it apart;
        // its type is what keeps it off the list.
        seed.factory.records.push_back({{"reimbursementId", "7100"},
                                        {"reimbursementType", "company"},
                                        {"reimbursementDate", "2026-05-01"},
                                        {"reimbursementAmount", 1}});
        seed.refusesHeldRecords = true;
        return seed;
    }

    std::shared_ptr<DesktopReimbursementRepository> repository() const
    {
        return std::make_shared<DesktopReimbursementRepository>(
            DesktopReimbursementListApi(ApiOperations::of(*fixture.client)), fixture.client.get());
    }

    // The caller owns the returned controller and has to delete it or put it in a smart pointer,
    // as the page world does.
    DesktopReimbursementController *controller() const
    {
        return new DesktopReimbursementController(
            repository(), [] { return QDateTime(QDate(2026, 12, 19), QTime(10, 0)); });
    }
};
