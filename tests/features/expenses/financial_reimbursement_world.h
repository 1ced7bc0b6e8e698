/*
 * Extends the expense service with a set of finished reimbursements and the batch payment that
 * settles them. The base constructor installs the records first; their payable details then seed
 * the payment routes, and a payment reports back through a callback that marks the same records as
 * paid. A list read after a payment therefore shows its effect. Tests read through the repository
 * built here and can look at either state directly.
 */
#pragma once

#include "features/expenses/desktop_financial_reimbursement_api.h"

#include "features/expenses/expense_apply_world.h"
#include "service/receivable_routes.h"
#include "service/sample_names.h"

#include <QtCore/QDate>

#include <memory>
#include <string>

// The financial review over the factory routes of the local service: 25 completed, approved
// reimbursements of 2026 (ids 7201 to 7225, the newest first, five days apart; every third a general
// "admin" one; every fourth paid; 7206 bound to a payment application; amounts with cents, exact),
// a reimbursement still in approval and one returned, which the review never lists; and the batch
// payment of those details, which marks the paid ones in the records.
struct FinancialReimbursementWorld : ExpenseApplyWorld
{
    std::shared_ptr<FinancialBatchPaymentState> payments;

    explicit FinancialReimbursementWorld(ExpenseApplyRoutesSeed seed = reviewSample())
        : ExpenseApplyWorld(std::move(seed))
    {
        FinancialBatchPaymentSeed paymentSeed;
        // Drawn from the installed records, so this has to follow the base constructor. The same
        // flag goes to markPaid below, which keeps the details and the marked records in one
        // domain.
        paymentSeed.details = routes->payableDetails(false);
        paymentSeed.businessNames["reimbursement"] = "报销付款";
        // The callback lives in the payment routes, so it holds the expense state weakly and does
        // not prolong its life; once that state is gone, a payment marks nothing. It is bound to
        // the state of this moment: a test that installs the expense routes again gets no marks in
        // the new state.
        const std::weak_ptr<ExpenseApplyRoutesState> kept = routes;
        paymentSeed.onPaid = [kept](const std::string &, const std::vector<std::string> &ids) {
            if (const auto store = kept.lock()) {
                store->markPaid(false, ids);
            }
        };
        payments = installFinancialBatchPaymentRoutes(fixture.service, std::move(paymentSeed));
    }

    // Builds one record from its index alone, with several independent cycles so that the filters
    // overlap. Index 5 gives 7206 as a number, an admin record of 2026-11-23 at 09:30, amount
    // 155.50, issued, unpaid and bound to 9306. Index 11 gives 7212, which is both admin and paid,
    // with 221.05.
    static OrderedJson reviewed(int index)
    {
        const std::string id = std::to_string(7201 + index);
        const auto project = static_cast<std::size_t>(index % 4);
        const bool admin = index % 3 == 2;
        const char *const invoices[] = {"unissued", "issued", "not_required", "unissued,not_required"};
        // Index 0 falls on 2026-12-18 and index 24, 120 days earlier, on 2026-08-20, so the whole
        // set stays within one year.
        const std::string day = QDate(2026, 12, 18).addDays(-5 * index).toString(Qt::ISODate).toStdString();
        const char *const cents[] = {"00", "50", "25", "05"};
        // Even indexes carry the id as text and odd ones as a number, so readers have to accept
        // both.
        return {{"reimbursementId", index % 2 == 0 ? OrderedJson(id) : OrderedJson(std::stoll(id))},
                {"reimbursementType", admin ? "admin" : "project"},
                {"projectNameSnapshot", admin ? "" : SampleNames::projectName(false, project)},
                {"clientNameSnapshot", admin ? "" : SampleNames::clientName(false, project)},
                {"clientPrincipalSnapshot", admin ? "" : SampleNames::clientPrincipal(false, project)},
                {"projectManagerNameSnapshot", admin ? "" : SampleNames::managerName(false, project)},
                {"reimbursementUserName", index % 2 == 0 ? "张伟" : "李娜"},
                {"reimbursementDate", day + (index % 2 == 0 ? " 18:00:00" : "T09:30:00")},
                {"reimbursementAmount", std::to_string(100 + index * 11) + "." + cents[index % 4]},
                {"invoiceStatus", invoices[index % 4]},
                {"status", "completed"},
                {"approveStatus", "approved"},
                {"paymentStatus", index % 4 == 3 ? "paid" : "unpaid"},
                {"paymentApplyId", index == 5 ? OrderedJson(9306) : OrderedJson(nullptr)},
                {"remark", admin ? "办公用品" : "现场差旅"}};
    }

    static ExpenseApplyRoutesSeed reviewSample()
    {
        ExpenseApplyRoutesSeed seed = sample();
        seed.factory.records.clear();
        for (int index = 0; index < 25; ++index) {
            seed.factory.records.push_back(reviewed(index));
        }
        // Copies of the first two records that differ from them in the id and the two states
        // alone. If the review leaves them out, it is therefore because of their state and not
        // their date, type or amount.
        OrderedJson approving = reviewed(0);
        approving["reimbursementId"] = "7300";
        approving["status"] = "submitted";
        approving["approveStatus"] = "approving";
        seed.factory.records.push_back(approving);
        OrderedJson returned = reviewed(1);
        returned["reimbursementId"] = "7301";
        returned["status"] = "submitted";
        returned["approveStatus"] = "rejected";
        seed.factory.records.push_back(returned);
        return seed;
    }

    // Makes a new repository over the signed-in client at each call; the world keeps no hold on
    // it.
    std::shared_ptr<DesktopFinancialReimbursementRepository> repository() const
    {
        return std::make_shared<DesktopFinancialReimbursementRepository>(
            DesktopFinancialReimbursementApi(ApiOperations::of(*fixture.client)));
    }
};
