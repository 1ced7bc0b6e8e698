/*
 * Sets up a finance board session for tests over two route sets on one local service: the invoice
 * applications, and the receivables that read them from the same store. The receipts seed adds
 * what was received to applications defined elsewhere, keyed by application id and kept apart for
 * factory and av. The signed-in client then serves either a plain repository or, with inAv set,
 * the av adapters, whose rights are flags a test can switch at any time.
 */
#pragma once

#include "core/net/api_operations.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include "features/invoices/invoice_apply_list_fixture.h"
#include "service/receivable_routes.h"
#include "support/api_fixture.h"

#include <atomic>
#include <memory>

// The invoice applications of the invoice list's tests as receivables, every
// approval state on the board. Factory: "101" (3500.50, two projects) received
// 1000.00 in two receipts; 102 (800, no projects) nothing; "103" (1200.00)
// marked received; "104" (0.10) nothing. Av: "201" (2000.00) waits for its
// receipt mark; "202" (150.25) nothing.
inline ReceivableRoutesSeed receivableTestSeed()
{
    ReceivableRoutesSeed seed;
    seed.boardStatuses = {"approved", "approving", "back", "not_submitted", "pending"};
    seed.operatorName = "王会计";
    ReceivableReceipts first;
    // The two receipts add up to 400.00 + 600.00 = 1000.00 of the 3500.50, so 2500.50 stays open.
    // One remark is text and the other null.
    first.records = {{{"receiptAmount", "400.00"},
                      {"receiptDate", "2026-03-10 09:00:00"},
                      {"createByName", "王会计"},
                      {"remark", "首笔"}},
                     {{"receiptAmount", "600.00"},
                      {"receiptDate", "2026-03-12 15:30:00"},
                      {"createByName", "王会计"},
                      {"remark", nullptr}}};
    seed.factory["101"] = first;
    ReceivableReceipts marked;
    marked.records = {{{"receiptAmount", "1200.00"},
                       {"receiptDate", "2026-02-01 10:00:00"},
                       {"createByName", "李会计"},
                       {"remark", ""}}};
    // The mark is set beside the receipt, not derived from it, though 1200.00 does cover the whole
    // application.
    marked.receiptStatus = "all_received";
    seed.factory["103"] = marked;
    ReceivableReceipts waiting;
    // Only the flag is set and no receipt is listed, so "201" has a pending mark without any
    // record behind it.
    waiting.markPending = true;
    seed.av["201"] = waiting;
    return seed;
}

// A signed-in session of the domain over the receivable routes and the invoice
// store, with the board's switchable rights.
struct ReceivableWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InvoiceApplyRouteState> store;
    std::shared_ptr<ReceivableRouteState> routes;
    std::shared_ptr<std::atomic<bool>> mayView = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayReadDetail = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayExport = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayViewExpenditure = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayEditExpenditure = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayExportExpenditure = std::make_shared<std::atomic<bool>>(true);
    // Built with references and a raw pointer into the fixture, so it is declared after it and
    // destroyed before it.
    std::unique_ptr<AvFinanceDashboardRepositories> av;

    // The receipts and the applications can be replaced separately, but the receipts are keyed by
    // application id: a new list of applications needs receipts with matching ids.
    explicit ReceivableWorld(bool inAv = false, ReceivableRoutesSeed seed = receivableTestSeed(),
                             InvoiceApplyRoutesSeed applications = InvoiceApplyListFixture::seed())
    {
        // The store has to exist first, because the receivable routes are handed it and share it
        // with the invoice routes.
        store = installInvoiceApplyRoutes(fixture.service, std::move(applications));
        routes = installReceivableRoutes(fixture.service, store, std::move(seed));
        // The domain of the sign-in has to be av before the adapters below are made, as their
        // constructor refuses another session.
        fixture.signIn(QStringLiteral("access-1"),
                       inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        if (inAv) {
            av = std::make_unique<AvFinanceDashboardRepositories>(checks(), *fixture.scope(),
                                                                  *fixture.registry, fixture.client.get());
        }
    }

    AvFinanceDashboardChecks checks() const
    {
        AvFinanceDashboardChecks checks;
        // Each check keeps a shared pointer to its flag and reads it when asked, so storing false
        // takes effect on the next request without rebuilding the adapters.
        checks.receivableView = [flag = mayView] { return flag->load(); };
        checks.receivableDetail = [flag = mayReadDetail] { return flag->load(); };
        checks.receivableExport = [flag = mayExport] { return flag->load(); };
        checks.expenditureView = [flag = mayViewExpenditure] { return flag->load(); };
        checks.expenditureEdit = [flag = mayEditExpenditure] { return flag->load(); };
        checks.expenditureExport = [flag = mayExportExpenditure] { return flag->load(); };
        return checks;
    }

    ApiOperations operations() const { return ApiOperations::of(*fixture.client); }

    DesktopReceivableApi factoryApi() const
    {
        // One set of operations supplies the raw read, the post and the put, so the three go
        // through the same signed-in client.
        const ApiOperations ops = operations();
        return DesktopReceivableApi(ops.rawGet, ops.post, ops.put);
    }

    // The board's repository of the domain.
    std::shared_ptr<DesktopReceivableRepository> repository() const
    {
        // The av repository is one kept object, while the factory one is made anew for each call.
        return av ? av->receivable() : std::make_shared<DesktopReceivableRepository>(factoryApi());
    }
};
