#pragma once

#include "features/system_config/directory/desktop_system_directory_controller.h"

#include "service/system_access_routes.h"
#include "service/system_directory_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QSet>

#include <memory>
#include <optional>
#include <utility>

// The directory routes of the sample (departments and posts with the users and roles) through the real
// client, and the API over them with rights the test withdraws as it goes.
struct SystemDirectoryWorld
{
    using Kind = SystemDirectoryKind;
    using Action = SystemDirectoryAction;

    ApiFixture f;
    SystemDirectoryRoutes routes;
    // The (kind, action) pairs refused; every other is allowed.
    std::shared_ptr<QSet<QPair<int, int>>> refused = std::make_shared<QSet<QPair<int, int>>>();
    std::optional<DesktopSystemDirectoryApi> api;

    explicit SystemDirectoryWorld(SystemDirectorySample sample = sampleSystemDirectory())
    {
        SystemAccessRoutesSeed access = sampleSystemAccessSeed();
        access.deptRecords = std::move(sample.departments);
        access.posts = std::move(sample.posts);
        routes = installSystemDirectoryRoutes(f.service, std::move(sample.directory),
                                              std::make_shared<SystemAccessRouteState>(std::move(access)));
        f.service.start();
        f.signIn();
        const auto refusals = refused;
        api.emplace(DesktopSystemDirectoryApi::scoped(
            [refusals](Kind kind, Action action) {
                return !refusals->contains({int(kind), int(action)});
            },
            *f.scope(), *f.client));
    }

    void refuse(Kind kind, Action action) const { refused->insert({int(kind), int(action)}); }
    void allowAll() const { refused->clear(); }
    DesktopSystemDirectoryRepository repository(Kind kind) const { return {*api, kind}; }
    void reply(const std::string &route, const char *body) const
    {
        routes.directory->change([&](SystemDirectoryRoutesSeed &seed) {
            seed.replies[route] = nlohmann::ordered_json::parse(body);
        });
    }
    std::size_t sent() const { return f.service.requests().size(); }
    std::string lastTarget() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().method + " " + requests.back().target;
    }
    std::string lastBody() const
    {
        const auto requests = f.service.requests();
        return requests.empty() ? std::string() : requests.back().body;
    }
};

// How a call ended: its failure's text form, or "ok"; a refusal raised while the call was built counts
// like one raised when it ran.
template <typename Make>
QString directoryEnding(Make make)
{
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}
