/*
 * Runs the customer ranking page against local ranking routes at a fixed time. The constructor
 * fixes the application clock, then builds the service world, the repository of the chosen domain,
 * the controller and the page context. A test may put filters into the context with saved() before
 * open() builds the page over both. The clock source is shared by the whole process, so the
 * destructor has to put it back. The seed at the end supplies twelve customers whose amounts
 * follow from their position.
 */
#pragma once

#include "core/time/app_clock.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/dashboards/desktop_customer_ranking_controller.h"
#include "features/dashboards/pages/desktop_customer_ranking_page.h"
#include "kit/chart/desktop_chart.h"
#include "kit/table/desktop_data_table.h"

#include "dashboard_test_world.h"
#include "support/test_support.h"

#include <memory>

// The customer ranking page over a controller of one domain that reads the local ranking routes, with
// its page context and "now" fixed at 15 June 2026.
struct CustomerRankingPageWorld
{
    static inline const QDateTime now{QDate(2026, 6, 15), QTime(10, 0)};

    explicit CustomerRankingPageWorld(DashboardSeed seed,
                                      ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        // Set before anything else is built, so code that reads the clock during construction
        // already gets the fixed time. The lambda needs no capture because now is static.
        AppClock::setSource([] { return now; });
        world = std::make_unique<DashboardTestWorld>(std::move(seed), domain);
        // Held by the factory type, which the av repository converts to, so one controller type
        // serves both domains.
        std::shared_ptr<DesktopCustomerRankingRepository> repository;
        if (domain == ManagementBusinessDomain::av) {
            repository = world->avRanking();
        } else {
            repository = world->factoryRanking();
        }
        controller = std::make_unique<DesktopCustomerRankingController>(repository, now);
        context = std::make_unique<DesktopWorkspaceContextController>();
    }

    ~CustomerRankingPageWorld()
    {
        // The page holds raw pointers to the controller and the context, so it has to be gone
        // before they are disposed of. The clock is restored last, which keeps the fixed time
        // through the teardown.
        page.reset();
        controller->dispose();
        context->dispose();
        AppClock::resetSource();
    }

    std::string path() const { return DashboardTestWorld::erpRankingPath; }

    // Keeps a saved filter map in the context, as an earlier page left it.
    void saved(const QMap<QString, QString> &filters, double tableOffset = 0, double detailOffset = 0)
    {
        DesktopWorkspaceContextSnapshot::Changes changes;
        changes.filters = filters;
        // Both offsets are handed over on each call, zero included, and not left unset.
        changes.tableScrollOffset = tableOffset;
        changes.detailScrollOffset = detailOffset;
        context->update(context->snapshot().copyWith(changes));
    }

    // Builds and shows the page and waits until its restore load ended.
    bool open(int width = 1440, int height = 1000, bool canAccess = true)
    {
        // Counted before the page exists, on all paths together, so requests from earlier in the
        // test cannot pass for the page's own load.
        const std::size_t before = world->fixture.service.requestCount();
        page = std::make_unique<DesktopCustomerRankingPage>(controller.get(), context.get(), canAccess);
        page->resize(width, height);
        page->show();
        if (!canAccess) {
            QTest::qWait(50);
            return true;
        }
        return waitUntil([this, before] {
            return world->fixture.service.requestCount() > before && !controller->isLoading();
        });
    }

    bool idle()
    {
        // Returns at once when nothing is loading, so the action under test must have started its
        // load before this is called.
        return waitUntil([this] { return !controller->isLoading(); });
    }

    std::unique_ptr<DashboardTestWorld> world;
    std::unique_ptr<DesktopCustomerRankingController> controller;
    std::unique_ptr<DesktopWorkspaceContextController> context;
    std::unique_ptr<DesktopCustomerRankingPage> page;
};

namespace CustomerRankingSeeds {

// Twelve customers of 2026, with one negative profit and one inexact not-invoiced amount.
inline DashboardSeed twelve()
{
    DashboardSeed seed;
    const char *names[] = {"城建集团",
                           "港务集团",
                           "云启科技",
                           "园林局",
                           "机场集团",
                           "市政公司",
                           "体育中心",
                           "会展公司",
                           "水务集团",
                           "高新区管委会",
                           "星光文化传媒有限公司",
                           "城市剧院"};
    for (int index = 0; index < 12; ++index) {
        // The amounts fall by 73000 per row, from 980000 down to 177000 at index 11, so the rows
        // are already in descending order and stay positive.
        const long long base = 980000 - index * 73000;
        const std::string project = std::to_string(base) + ".00";
        const std::string issued = std::to_string(base * 7 / 10) + ".00";
        // Taken as the remainder and not as three tenths, so integer division loses nothing
        // between the two: for index 3, 761000 splits into 532700 and 228300.
        const std::string unissued = std::to_string(base - base * 7 / 10) + ".00";
        const std::string received = std::to_string(base / 2) + ".50";
        const std::string unreceived = std::to_string(base - base / 2) + ".50";
        const std::string profit = index == 3 ? "-42000.00" : std::to_string(base / 5) + ".00";
        // Only index 2 gets false for its flag. The month runs from 1 to 6 and starts again at
        // index 6, which keeps it to one digit and the latest date, 2026-06-10, before the fixed
        // now.
        nlohmann::ordered_json row =
            customerRankRow(names[index], {project, issued, unissued, received, unreceived, profit},
                            index != 2, "2026-0" + std::to_string(1 + index % 6) + "-10");
        // Both domains get the same row, so a test can expect the same figures from either.
        seed.factory.customers.push_back(row);
        seed.av.customers.push_back(row);
    }
    return seed;
}

} // namespace CustomerRankingSeeds
