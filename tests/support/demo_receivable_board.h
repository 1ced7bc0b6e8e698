/*
 * Builds the receivable repository a test reads through, choosing by the world's `av` flag, so
 * callers use `repository` alike for either domain.
 */
#pragma once

#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include "support/demo_tenant_world.h"

#include <memory>

// A demo tenant's receivable board as its page reads it: the factory routes, or the av adapters.
struct DemoReceivableBoard
{
    // Stays null for a factory world; declared before `repository`, so it is destroyed after it.
    std::unique_ptr<AvFinanceDashboardRepositories> av;
    std::shared_ptr<DesktopReceivableRepository> repository;

    explicit DemoReceivableBoard(DemoTenantWorld &world)
    {
        if (world.av) {
            AvFinanceDashboardChecks checks;
            // One always-true check is assigned to all six rights, so no answer here depends on
            // the tenant's permissions.
            checks.expenditureEdit = checks.expenditureExport = checks.receivableExport =
                checks.expenditureView = checks.receivableView =
                    checks.receivableDetail = [] { return true; };
            // The scope is dereferenced unchecked: the world must already have one. The client
            // goes in as a raw pointer, so keep the world alive longer than the board.
            av = std::make_unique<AvFinanceDashboardRepositories>(
                checks, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = av->receivable();
        } else {
            const ApiOperations operations = world.operations();
            repository = std::make_shared<DesktopReceivableRepository>(
                DesktopReceivableApi(operations.rawGet, operations.post, operations.put));
        }
    }
};

// Every receivable of the board, whatever its year.
inline DesktopReceivableQuery everyDemoReceivable()
{
    DesktopReceivableQuery query;
    // One page holds them all only while the demo has at most 100 receivables.
    query.pageSize = 100;
    return query;
}
