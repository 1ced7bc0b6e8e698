/*
 * Sets up a ledger session for tests: a seed of payables goes into routes on a local HTTP service,
 * and a client signed in there reads them through the repository. With inAv set, the av adapters
 * are built over the same client and the repository comes from them. The rights are shared flags
 * that a test can switch after the adapters exist.
 */
#pragma once

#include "core/net/api_operations.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_project_payable_api.h"

#include "service/payable_routes.h"
#include "support/api_fixture.h"

#include <atomic>
#include <memory>

// A ledger of three payees: 甲 with two open payables and a paid one, 乙 with one partly paid
// general payable, and 丙 with one held by a payment application.
inline PayableRoutesSeed payableTestSeed()
{
    using Seed = PayableRoutesSeed;
    PayableRoutesSeed seed;
    seed.payables = {
        Seed::payable("1001", "project", "城南花园", "甲", "1200.50", "0", "2026-03-05 09:00:00", "unissued"),
        Seed::payable("1002", "project", "城南花园", "甲", "300", "100", "2026-03-06", "issued"),
        Seed::payable("1003", "project", "滨江广场", "甲", "80", "80", "2026-02-01", "not_required"),
        Seed::payable("1004", "admin", "", "乙", "500", "120.25", "2026-01-20", ""),
        Seed::payable("1005", "project", "滨江广场", "丙", "60", "0", "2025-12-30", "unissued"),
    };
    // Index 4 is the fifth entry above, "1005" of 丙. Reordering the list would put the application
    // on another payable.
    seed.payables[4]["paymentApplyId"] = "77";
    // The first record's 100.00 matches the 100 of 300 seeded as paid on "1002". The second is
    // sparse: a numeric 0, a null name and no times.
    seed.paymentRecords["1002"] = {{{"paymentAmount", "100.00"},
                                    {"applyTime", "2026-03-07 10:00:00"},
                                    {"approvedTime", "2026-03-08 11:00:00"},
                                    {"createByName", "王会计"},
                                    {"legacy", false}},
                                   {{"paymentAmount", 0}, {"createByName", nullptr}, {"legacy", true}}};
    seed.invoiceRecords["1002"] = {{{"oldInvoiceStatus", "unissued"},
                                    {"newInvoiceStatus", "issued"},
                                    {"createByName", "王会计"},
                                    {"createTime", "2026-03-09 08:00:00"}}};
    return seed;
}

// A signed-in session of the domain over the payable routes, with the ledger's switchable rights.
struct PayableWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<PayableRouteState> routes;
    std::shared_ptr<std::atomic<bool>> mayView = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayEdit = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayPay = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayExport = std::make_shared<std::atomic<bool>>(true);
    // Takes references and a raw pointer into the fixture. Declared after it, this member is
    // destroyed first.
    std::unique_ptr<AvProjectPayableRepositories> av;

    explicit PayableWorld(bool inAv = false, PayableRoutesSeed seed = payableTestSeed())
    {
        routes = installPayableRoutes(fixture.service, std::move(seed));
        // Signing in comes before the adapters are built, as they throw outside an av session.
        fixture.signIn(QStringLiteral("access-1"),
                       inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        if (inAv) {
            av = std::make_unique<AvProjectPayableRepositories>(checks(), *fixture.scope(), *fixture.registry,
                                                                fixture.client.get());
        }
    }

    AvProjectPayableChecks checks() const
    {
        AvProjectPayableChecks checks;
        // The closure holds its own pointer to the flag and loads it at each call, so a right
        // withdrawn later is seen by adapters already built.
        checks.view = [flag = mayView] { return flag->load(); };
        checks.edit = [flag = mayEdit] { return flag->load(); };
        checks.pay = [flag = mayPay] { return flag->load(); };
        checks.exportList = [flag = mayExport] { return flag->load(); };
        return checks;
    }

    ApiOperations operations() const { return ApiOperations::of(*fixture.client); }

    // The ledger's repository of the domain.
    std::shared_ptr<DesktopProjectPayableRepository> repository() const
    {
        // Outside av each call makes a new repository, so only an av world hands out the same one
        // twice.
        return av ? av->repository()
                  : std::make_shared<DesktopProjectPayableRepository>(DesktopProjectPayableApi(operations()));
    }
};
