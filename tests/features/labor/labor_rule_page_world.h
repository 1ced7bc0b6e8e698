/*
 * Shows the labour rule editor in a host widget and records what it reports to its tab. A test
 * builds the world, calls open, which creates host, edit scope, repository and page and waits for
 * the rule, then works on the page and reads changed and busy. Both rights are shared flags read
 * at the moment of each check, so a test can switch them while the page is open.
 */
#pragma once

#include "features/labor/desktop_labor_rule_api.h"
#include "features/labor/pages/desktop_labor_rule_page.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include "service/labor_rule_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtWidgets/QVBoxLayout>

#include <atomic>
#include <memory>

// The tenant's published version 3: 480 and 360 minutes, a day and an evening period.
inline LaborRuleRoutesSeed laborRulePageSeed()
{
    using OrderedJson = nlohmann::ordered_json;
    LaborRuleRoutesSeed seed;
    // The periods are not as long as the shifts: 08:00 to 17:00 spans 540 minutes against 480, and
    // 18:00 to 22:00 spans 240 against 360.
    seed.current = {
        {"ruleVersion", 3},
        {"configured", true},
        {"compatibilityMode", false},
        {"statusMessage", ""},
        {"normalShiftMinutes", 480},
        {"overtimeShiftMinutes", 360},
        {"periods",
         OrderedJson::array({{{"periodType", "normal"}, {"startTime", "08:00"}, {"endTime", "17:00"}},
                             {{"periodType", "overtime"}, {"startTime", "18:00"}, {"endTime", "22:00"}}})}};
    return seed;
}

// The rule editor on a tab host with its edit scope, over the local rule routes, with switchable
// rights; the host records the tab's marks.
struct LaborRulePageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborRuleRouteState> routes;
    std::shared_ptr<std::atomic<bool>> mayRead = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayPublish = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<QWidget> host;
    // Owned by the host through its layout; null before open and not to be used once the host is
    // gone.
    DesktopLaborRulePage *page = nullptr;
    // The tab's last change mark (true: changed) and busy mark.
    bool changed = false;
    bool busy = false;

    explicit LaborRulePageWorld(LaborRuleRoutesSeed seed = laborRulePageSeed())
    {
        routes = installLaborRuleRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // Drops the host while the flags written by the edit scope's callbacks are still alive.
    ~LaborRulePageWorld() { host.reset(); }

    bool open(QSize size = QSize(1280, 860))
    {
        host = std::make_unique<QWidget>();
        // Created before the page, so the host already has its scope when the page is added.
        new DesktopWorkspaceEditScope(
            host.get(), [this] { changed = true; }, [this] { changed = false; },
            [this](bool value) { busy = value; });
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(16, 24, 16, 24);
        // The publish check comes before the read check here, while the page's constructor below
        // takes them the other way round. Both have the same type, so a swap would compile
        // unnoticed.
        auto repository = std::make_shared<DesktopLaborRuleRepository>(DesktopLaborRuleApi::scoped(
            [flag = mayPublish] { return flag->load(); }, [flag = mayRead] { return flag->load(); },
            *fixture.scope(), fixture.client.get()));
        page = new DesktopLaborRulePage(
            repository, [flag = mayRead] { return flag->load(); },
            [flag = mayPublish] { return flag->load(); });
        // Adding the page to the layout makes the host its parent.
        layout->addWidget(page);
        host->resize(size);
        host->show();
        // Also asks for a rule, so a load that ended without one runs into the time limit and
        // gives false.
        return waitUntil([this] { return !page->controller()->isLoading() && page->controller()->rule(); });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return host->window()->template findChild<T *>(name);
    }
};
