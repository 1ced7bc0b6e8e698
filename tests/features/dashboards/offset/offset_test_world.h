/*
 * Serves the offset dashboard tests with seeded local routes and an av session. Repositories made
 * here ask for both rights through the world, so a test can withdraw one between two calls, and
 * the world must outlive them.
 */
#pragma once

#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "features/dashboards/offset/av_offset_dashboard_repository.h"

#include "service/offset_dashboard_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <memory>

// The local service's offset dashboard routes, signed in to the av domain, with the view and submit
// rights a test turns off as it goes.
struct OffsetTestWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<OffsetDashboardRouteState> routes;
    bool mayView = true;
    bool maySubmit = true;

    explicit OffsetTestWorld(OffsetDashboardRoutesSeed seed = sampleOffsetDashboardSeed())
    {
        routes = installOffsetDashboardRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    }

    AvOffsetDashboardRepository repository()
    {
        return AvOffsetDashboardRepository::scoped([this] { return mayView; }, [this] { return maySubmit; },
                                                   *fixture.scope(), *fixture.registry, fixture.client.get());
    }

    std::size_t count(const char *method, const std::string &path) const
    {
        // The path is relative to the dashboard: "/summary" counts "/av/offset-dashboard/summary".
        return fixture.service.requestCount(method, "/av/offset-dashboard" + path);
    }
    std::vector<ServiceRequest> requests(const char *method, const std::string &path) const
    {
        return fixture.service.requests(method, "/av/offset-dashboard" + path);
    }
    void reply(const std::string &key, const nlohmann::ordered_json &body)
    {
        // Unlike the two methods above, the key is taken as given, so it needs the method and the
        // full path, as in "GET /av/offset-dashboard/records".
        routes->change([&](OffsetDashboardRoutesSeed &seed) { seed.replies[key] = body; });
    }
};
