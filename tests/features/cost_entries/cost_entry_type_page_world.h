/*
 * Sets up the cost entry types page over a local HTTP service seeded with types, with a signed-in
 * client and a real controller. Opening the page takes the rights it starts with, and the
 * inherited helpers turn them into its access checks. Tests then act on the page, wait with idle,
 * and read the busy reports or the number of list requests the service received. The page points
 * to the controller and context kept here, so it must go before them.
 */
#pragma once

#include "core/async/shared_result.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_page.h"

#include "service/cost_entry_type_routes.h"
#include "support/api_fixture.h"
#include "support/base_data_page_world.h"
#include "support/test_support.h"

#include <memory>

// The cost entry types page over the local service's type routes, signed in to the factory domain.
struct CostEntryTypePageWorld : BaseDataPageWorld<CostEntryTypePageWorld>
{
    // All rights are granted by default, so a test only switches off the one it is about.
    struct Rights
    {
        bool read = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<CostEntryTypeRoutesState> routes;
    std::unique_ptr<DesktopCostEntryTypeController> controller;
    DesktopWorkspaceContextController context;
    // What the live checks answer.
    Rights live;
    // Each busy change the page reports, in order, so that a test can check the sequence and not
    // just the last state.
    QList<bool> busyReports;
    std::unique_ptr<DesktopCostEntryTypePage> page;

    explicit CostEntryTypePageWorld(CostEntryTypeRoutesSeed seed = demoCostEntryTypes())
    {
        routes = installCostEntryTypeRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<DesktopCostEntryTypeController>(repository());
    }

    // Drops the page while the controller, the context and the list its busy callback appends to
    // still exist.
    ~CostEntryTypePageWorld() { page.reset(); }

    // Builds a new repository at each call, over the one client of the fixture.
    DesktopCostEntryTypeRepository repository() const
    {
        return DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(ApiOperations::of(*fixture.client)));
    }

    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        DesktopCostEntryTypePageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        inputs.busy = [this](bool busy) { busyReports.append(busy); };
        // The factory captures its own copy of the repository, so exports can still be made after
        // this function has returned.
        const DesktopCostEntryTypeRepository exportRepository = repository();
        inputs.newExport = [exportRepository] { return DesktopCostEntryTypeExport(exportRepository); };
        page = std::make_unique<DesktopCostEntryTypePage>(std::move(inputs));
        answerSavesHere();
        page->resize(1400, 900);
        page->show();
        // A finished load is not enough: the page must also have restored its state before a test
        // touches it.
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isFormLoading();
        });
    }

    std::size_t listRequests() const
    {
        return fixture.service.requestCount("GET", "/erp/base/cost-entry-type/list");
    }
};
