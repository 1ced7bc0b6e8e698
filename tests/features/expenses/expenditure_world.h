/*
 * Sets up a local service with a board of expenditures and the ledger of payables behind it, and
 * hands out repositories that talk to it. The two seeds belong together: a board row names its
 * payable by id, and both sides carry the same amount and invoice status. The world installs both
 * sets of routes, signs in to the factory or the av domain, and from then on the presence of the
 * av repositories decides which kind each accessor returns.
 */
#pragma once

#include "core/net/api_operations.h"
#include "features/expenses/av_expenditure_repositories.h"
#include "features/expenses/desktop_expenditure_api.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"

#include "service/expenditure_routes.h"
#include "service/payable_routes.h"
#include "support/api_fixture.h"

#include <atomic>
#include <memory>

// A board of every source: a project payment and a general payment on payables of the ledger, a
// reimbursement, a wage and a performance payout, a cost entry and two payments of payables, one
// awaiting approval. Their amounts add up to 10000.60.
inline ExpenditureRoutesSeed expenditureTestSeed()
{
    using Seed = ExpenditureRoutesSeed;
    ExpenditureRoutesSeed seed;
    seed.rows = {
        Seed::row("r1", "1001", "project_payment", "甲建材", "项目付款", "", "2026-03-05T09:00:00",
                  "bank_transfer", "城南花园", "unissued", "paid", "1200.50"),
        Seed::row("r2", "1004", "admin_payment", "乙物业", "综合付款", "", "2026-01-20 10:00:00", "cash", "",
                  "issued", "unpaid", "500"),
        Seed::row("r3", "2001", "reimbursement", "张三", "报销付款", "", "2026-02-11", "cash", "滨江广场",
                  "not_required", "paid", "88.10"),
        Seed::row("r4", "", "wage", "李四", "工资发放", "", "2026-02-28", "bank_transfer", "城南花园", "",
                  "paid", "6000"),
        Seed::row("r5", "", "performance", "王五", "绩效发放", "", "2026-03-31", "bank_transfer", "", "",
                  "unpaid", "1000.00"),
        Seed::row("r6", "3001", "project_cost_entry", "丁劳务", "项目付款", "", "2026-04-02", "credit",
                  "城南花园", "unissued", "unpaid", "12"),
        Seed::row("r7", "1002", "payable", "甲建材", "挂账付款", "project", "2026-03-06", "bank_transfer",
                  "城南花园", "issued", "paid", "900"),
        Seed::row("r8", "1005", "payable", "丙钢构", "挂账付款", "admin", "2026-03-07", "cash", "",
                  "unissued", "pending", "300"),
    };
    // Index 5 is r6, the cost entry. It carries its type as the text "11", while the list below
    // gives 11 as a number and "12" as text, so a reader must accept both forms to name this row
    // 人工费. Inserting a row before r6 would move the type to another row.
    seed.rows[5]["costType"] = "11";
    seed.costTypes = {{{"typeId", 11}, {"typeName", "人工费"}}, {{"typeId", "12"}, {"typeName", "材料费"}}};
    // The value "cash" is listed twice on purpose of coverage: two labels, 现金 and 现金付款, compete
    // for the same rows, such as r2 and r3.
    seed.methods = {{{"dictValue", "cash"}, {"dictLabel", "现金"}},
                    {{"dictValue", "bank_transfer"}, {"dictLabel", "银行转账"}},
                    {{"dictValue", "cash"}, {"dictLabel", "现金付款"}}};
    seed.servesOptions = true;
    return seed;
}

inline PayableRoutesSeed expenditurePayablesSeed()
{
    using Seed = PayableRoutesSeed;
    PayableRoutesSeed seed;
    // The first amount is the payable's total and the second what has been paid. For r1 the ledger
    // holds 1001 with 1200.50 of 1200.50; for r8, still pending, 1005 holds 0 of 300. The wage r4
    // and the performance payout r5 name no payable and so have no line here.
    seed.payables = {
        Seed::payable("1001", "project", "城南花园", "甲建材", "1200.50", "1200.50", "2026-03-05",
                      "unissued"),
        Seed::payable("1002", "project", "城南花园", "甲建材", "900", "900", "2026-03-06", "issued"),
        Seed::payable("1004", "admin", "", "乙物业", "500", "0", "2026-01-20", "issued"),
        Seed::payable("1005", "admin", "", "丙钢构", "300", "0", "2026-03-07", "unissued"),
        Seed::payable("2001", "admin", "", "张三", "88.10", "88.10", "2026-02-11", "not_required"),
        Seed::payable("3001", "project", "城南花园", "丁劳务", "12", "0", "2026-04-02", "unissued"),
    };
    // One past change for 1004, ending in "issued", the status that both its payable and board row
    // r2 show. The other payables start without a record.
    seed.invoiceRecords["1004"] = {{{"oldInvoiceStatus", "unissued"},
                                    {"newInvoiceStatus", "issued"},
                                    {"createByName", "王会计"},
                                    {"createTime", "2026-01-21 08:00:00"},
                                    {"remark", "补开"}}};
    return seed;
}

// A signed-in session of the domain over the board's routes and the ledger's invoice routes, with the
// board's switchable rights in the av domain.
struct ExpenditureWorld
{
    // Declared first and therefore destroyed last, so the client outlives the av repositories that
    // are built on a pointer to it.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<PayableRouteState> payables;
    std::shared_ptr<ExpenditureRouteState> routes;
    // The three rights start out granted and are consulted only through the av checks; in the
    // factory domain, switching them changes nothing in this world.
    std::shared_ptr<std::atomic<bool>> mayView = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayEdit = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayExport = std::make_shared<std::atomic<bool>>(true);
    // Stays null in the factory domain; the accessors below choose their branch by it.
    std::shared_ptr<AvFinanceDashboardRepositories> av;

    explicit ExpenditureWorld(bool inAv = false, ExpenditureRoutesSeed seed = expenditureTestSeed())
    {
        // The payables come first because the expenditure routes take their state, which lets both
        // sets of routes work on one ledger.
        payables = installPayableRoutes(fixture.service, expenditurePayablesSeed());
        routes = installExpenditureRoutes(fixture.service, std::move(seed), payables);
        fixture.signIn(QStringLiteral("access-1"),
                       inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        if (inAv) {
            AvFinanceDashboardChecks checks;
            // Each check holds a shared copy of its flag and loads it when called, so a test can
            // withdraw a right after the world is built: mayView->store(false) makes the next call
            // answer false.
            checks.expenditureView = [flag = mayView] { return flag->load(); };
            checks.expenditureEdit = [flag = mayEdit] { return flag->load(); };
            checks.expenditureExport = [flag = mayExport] { return flag->load(); };
            // The receivable side is refused outright, since only the expenditure rights are under
            // test here.
            checks.receivableView = [] { return false; };
            checks.receivableDetail = [] { return false; };
            checks.receivableExport = [] { return false; };
            av = std::make_shared<AvFinanceDashboardRepositories>(checks, *fixture.scope(), *fixture.registry,
                                                                  fixture.client.get());
        }
    }

    std::shared_ptr<DesktopExpenditureRepository> repository() const
    {
        // The av repository comes from the shared set and so is subject to the checks above; the
        // factory one is built anew on each call over the plain client.
        if (av) {
            return AvExpenditureRepositories::over(av).expenditure;
        }
        return std::make_shared<DesktopExpenditureRepository>(
            DesktopExpenditureApi(ApiOperations::of(*fixture.client).rawGet));
    }
    std::shared_ptr<DesktopExpenditureRepository> exportRepository() const
    {
        // Null in the factory domain, so callers must test the result before using it.
        return av ? AvExpenditureRepositories::over(av).expenditureExport : nullptr;
    }
    std::shared_ptr<const DesktopPayableInvoiceRepository> invoices() const
    {
        if (av) {
            return av->expenditureInvoices();
        }
        // Needs put as well as rawGet, because invoices are changed through this repository and
        // not just read.
        const ApiOperations operations = ApiOperations::of(*fixture.client);
        return std::make_shared<const DesktopPayableInvoiceRepository>(
            DesktopPayableInvoiceApi(operations.rawGet, operations.put));
    }
};
