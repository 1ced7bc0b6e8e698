#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"

#include "service/base_data_routes.h"
#include "support/api_fixture.h"
#include "support/base_data_page_world.h"
#include "support/test_support.h"

#include <memory>

// A base-data page over the local service's base-data routes through the real client, signed in to the
// factory domain, with rights the test changes as it goes. Its kind names the Page, its Controller,
// Repository and Inputs, the Export where the page exports, its `listPath` and the `seed()` the
// service starts from.
template <typename Kind>
struct BaseDataServicePageWorld : BaseDataPageWorld<BaseDataServicePageWorld<Kind>>
{
    using Page = typename Kind::Page;
    using Controller = typename Kind::Controller;

    struct Rights
    {
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<BaseDataRouteState> routes;
    std::unique_ptr<Controller> controller;
    DesktopWorkspaceContextController context;
    // What the live checks answer.
    Rights live;
    QList<bool> busyReports;
    std::unique_ptr<Page> page;

    explicit BaseDataServicePageWorld(BaseDataRoutesSeed seed = Kind::seed())
    {
        routes = installBaseDataRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<Controller>(repository());
    }

    ~BaseDataServicePageWorld() { page.reset(); }

    typename Kind::Repository repository() const
    {
        return typename Kind::Repository(ApiOperations::of(*fixture.client));
    }

    // Opens the page and waits for its first load (which may fail).
    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        live = flags;
        typename Kind::Inputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = this->access(flags);
        if constexpr (requires { inputs.busy; }) {
            inputs.busy = [this](bool busy) { busyReports.append(busy); };
        }
        if constexpr (requires { inputs.newExport; }) {
            const typename Kind::Repository exportRepository = repository();
            inputs.newExport = [exportRepository] { return typename Kind::Export(exportRepository); };
        }
        page = std::make_unique<Page>(std::move(inputs));
        this->answerSavesHere();
        page->resize(1400, 860);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isDetailLoading() &&
                   !page->isEditOpening();
        });
    }

    std::size_t listRequests() const { return fixture.service.requestCount("GET", Kind::listPath); }

    // The body the service last received for that method and path.
    nlohmann::ordered_json lastBody(const char *method, const char *path) const
    {
        const auto requests = fixture.service.requests(method, path);
        return requests.empty() ? nlohmann::ordered_json() : requests.back().json();
    }
};
