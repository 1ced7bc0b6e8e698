/*
 * Gives dashboard tests a signed-in client over local summary and ranking routes. Repositories of
 * both domains are built on demand over one fixture, so the domain signed in to does not limit
 * which of them a test may ask for. The seed sets the first answers and reply() changes them while
 * the service runs; count() and lastQuery() show what was really sent.
 */
#pragma once

#include "core/errors.h"
#include "core/net/api_operations.h"
#include "features/dashboards/av_business_dashboard_repository.h"
#include "features/dashboards/av_customer_ranking_repository.h"
#include "features/dashboards/business_dashboard_repository.h"
#include "features/dashboards/desktop_customer_ranking_repository.h"

#include "calendar_test_world.h"
#include "service/dashboard_routes.h"
#include "support/api_fixture.h"
#include "support/service_queries.h"

#include <QtCore/QStringList>

#include <memory>
#include <string>

// A signed-in client of one domain over the dashboard routes, with the repositories of both domains.
struct DashboardTestWorld
{
    static inline const std::string erpSummary = "/erp/dashboard/summary";
    static inline const std::string avSummary = "/av/dashboard/summary";
    static inline const std::string erpRankingPath = "/erp/dashboard/customer-rank/list";
    static inline const std::string avRankingPath = "/av/dashboard/customer-rank/list";

    explicit DashboardTestWorld(DashboardSeed seed = {},
                                ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        routes = installDashboardRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"), domain);
    }

    ApiOperations operations() const { return ApiOperations::of(*fixture.client, fixture.scope()); }

    // The cache is passed on as a raw pointer and stays the caller's, so it has to live as long as
    // the repository may use it.
    BusinessDashboardRepository factorySummaries(DictCache *dictionaries = nullptr) const
    {
        return BusinessDashboardRepository(BusinessDashboardApi(operations()), dictionaries);
    }

    std::shared_ptr<DesktopCustomerRankingRepository> factoryRanking() const
    {
        return std::make_shared<DesktopCustomerRankingRepository>(DesktopCustomerRankingApi(operations()));
    }

    // The callback reads mayRead through this each time it is asked, so a test can take the right
    // away after the repository was made. The factory repositories above do not look at it.
    std::shared_ptr<AvBusinessDashboardRepository> avSummaries()
    {
        return AvBusinessDashboardRepository::scoped([this] { return mayRead; }, *fixture.scope(),
                                                     *fixture.registry, fixture.client.get());
    }

    std::shared_ptr<AvCustomerRankingRepository> avRanking()
    {
        return AvCustomerRankingRepository::scoped([this] { return mayRead; }, *fixture.scope(),
                                                   *fixture.registry, fixture.client.get());
    }

    void reply(const std::string &path, nlohmann::ordered_json body)
    {
        // The seed now belongs to the routes, so it is edited through them. The key is the method,
        // a space and the path, as in "GET /erp/dashboard/summary"; a second reply for a path
        // replaces the first.
        routes->change([&](DashboardSeed &seed) { seed.replies["GET " + path] = std::move(body); });
    }

    std::size_t count(const std::string &path) const { return fixture.service.requestCount("GET", path); }

    // The query of the last request to the path, as "key=value" pairs.
    QStringList lastQuery(const std::string &path) const { return lastQueryPairs(fixture.service, path); }

    ApiFixture fixture;
    std::shared_ptr<DashboardRoutesState> routes;
    // Keeps the result of the sign-in, which the constructor cannot return.
    bool signedIn = false;
    bool mayRead = true;
};
