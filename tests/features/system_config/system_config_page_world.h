/*
 * Puts the parameter settings page over a local HTTP service so that a test can drive it end to
 * end. The constructor installs the parameter routes, signs in and builds the controller on the
 * signed-in scope; open() then builds and shows the page and waits until it is restored and
 * loaded. After an action, idle() waits for the controller and the export to finish, and the test
 * reads the service's request log or the busy reports. idle() reads the page, so open() has to
 * come first.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/system_config/desktop_system_config_controller.h"
#include "features/system_config/pages/desktop_system_config_page.h"

#include "service/system_config_routes.h"
#include "support/api_fixture.h"
#include "support/base_data_page_world.h"
#include "support/test_support.h"

#include <memory>
#include <string>

// Parameters numbered from 1: every third built in, the others not.
inline SystemConfigRoutesSeed numberedSystemConfigs(int count)
{
    SystemConfigRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // The month is 1 + i % 9, so it stays one digit and the leading 0 holds: parameter 8 gets
        // 2026-09, parameter 9 gets 2026-01. Odd numbers have a blank remark, so 3 is built in
        // without one and 6 is built in with one.
        seed.configs.push_back(systemConfigRecord(i, "参数 " + n, "key." + n, "value " + n, i % 3 ? "N" : "Y",
                                                  "2026-0" + std::to_string(1 + i % 9) + "-10 09:00:00",
                                                  i % 2 ? "" : "备注 " + n));
    }
    return seed;
}

// The parameter settings page over the local service's parameter routes through the real client,
// signed in to the factory domain, with rights the test changes as it goes.
struct SystemConfigPageWorld : BaseDataPageWorld<SystemConfigPageWorld>
{
    struct Rights
    {
        bool read = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<SystemConfigRouteState> routes;
    std::unique_ptr<DesktopSystemConfigController> controller;
    DesktopWorkspaceContextController context;
    // What the live checks answer.
    Rights live;
    QList<bool> busyReports;
    std::unique_ptr<DesktopSystemConfigPage> page;

    explicit SystemConfigPageWorld(SystemConfigRoutesSeed seed = sampleSystemConfigSeed())
    {
        routes = installSystemConfigRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        // The scope is dereferenced here, which is why the sign-in comes first.
        controller = std::make_unique<DesktopSystemConfigController>(DesktopSystemConfigRepository(
            DesktopSystemConfigApi(ApiOperations::of(*fixture.client, *fixture.scope()))));
    }

    // The page goes first, while the controller, the context and the busy list that its inputs
    // refer to still exist.
    ~SystemConfigPageWorld() { page.reset(); }

    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        // The live rights and the page's inputs start from the same flags; a test can change
        // `live` afterwards without reopening the page.
        live = flags;
        DesktopSystemConfigPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        inputs.busy = [this](bool busy) { busyReports.append(busy); };
        page = std::make_unique<DesktopSystemConfigPage>(std::move(inputs));
        answerSavesHere();
        page->resize(1500, 900);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isFormLoading() &&
                   !page->exportRun()->isRunning();
        });
    }

    std::size_t listRequests() const { return fixture.service.requestCount("GET", "/system/config/list"); }
    // Every request but the list reads.
    std::size_t otherRequests() const { return fixture.service.requestCount() - listRequests(); }
    // A query parameter of the last list request; none when it was not sent.
    std::optional<std::string> lastListQuery(const char *name) const
    {
        // The log is checked for being empty because back() on an empty list is undefined.
        const auto requests = fixture.service.requests("GET", "/system/config/list");
        return requests.empty() ? std::nullopt : requests.back().queryValue(name);
    }
};
