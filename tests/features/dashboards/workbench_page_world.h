#pragma once

#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
#include "features/dashboards/desktop_calendar_controller.h"
#include "features/dashboards/pages/desktop_workbench_page.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include "calendar_test_world.h"
#include "support/test_support.h"

#include <memory>
#include <optional>

// The workbench page over a factory calendar controller that reads the local calendar routes, with
// "now" fixed.
struct WorkbenchPageWorld
{
    explicit WorkbenchPageWorld(const QDateTime &now, CalendarSeed seed = {})
    {
        AppClock::setSource([now] { return now; });
        calendar = std::make_unique<CalendarTestWorld>(std::move(seed));
        const CalendarRepository repository = calendar->factory();
        controller = std::make_unique<DesktopCalendarController>(
            *calendar->fixture.registry, [] { return true; }, repository.dayLoader(),
            repository.monthLoader());
    }

    ~WorkbenchPageWorld()
    {
        page.reset();
        controller->dispose();
        controller.reset();
        AppClock::resetSource();
    }

    DesktopWorkbenchPageInputs inputs(bool showTodoButton = true, int todoCount = 0)
    {
        DesktopWorkbenchPageInputs result;
        result.controller = controller.get();
        result.todoCount = todoCount;
        result.showTodoButton = showTodoButton;
        result.openEntry = [this](const DesktopNavigationEntry &entry) {
            opened.append(entry.id() + QLatin1Char('|') + entry.title() + QLatin1Char('|') +
                          QString::number(int(entry.destination())));
        };
        return result;
    }

    // Builds and shows the page, starts the shell's first load and waits until the month and the
    // selected day are in.
    bool open(int width = 1280, DesktopWorkbenchPageInputs pageInputs = {})
    {
        if (!pageInputs.controller) {
            pageInputs = inputs();
        }
        page = std::make_unique<DesktopWorkbenchPage>(std::move(pageInputs));
        page->resize(width, 1000);
        page->show();
        ignoringFailure(controller->load());
        return idle();
    }

    bool idle()
    {
        return waitUntil([this] { return !controller->isLoading() && !controller->isDayLoading(); });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->findChild<T *>(name);
    }

    std::unique_ptr<CalendarTestWorld> calendar;
    std::unique_ptr<DesktopCalendarController> controller;
    std::unique_ptr<DesktopWorkbenchPage> page;
    // "<id>|<title>|<destination>" of each entry the page opened.
    QStringList opened;
};

namespace WorkbenchSeeds {

// January 2026 as the workbench tests see it: the 5th is busy with every kind, the 6th has one exit,
// the 20th two to-dos; the 31st of December has an entry.
inline CalendarSeed january()
{
    using Json = nlohmann::ordered_json;
    CalendarSeed seed;
    auto &days = seed.factory.days;
    days["2026-01-05"] = calendarDay(
        "2026-01-05",
        Json::array({calendarProject("11", "P-011", "滨江花园二期", "滨江置业", "processing", "2026-01-05"),
                     calendarProject("12", "P-012", "城南仓储改造", "", "", "2026-01-05")}),
        Json::array({calendarProject("13", "P-013", "北区学校翻新", "市教育局", "paused", "2025-11-01",
                                     "2026-01-05")}),
        Json::array({calendarTodo("t1", "复核进场材料", "钢筋与水泥的检验报告", "done"),
                     calendarTodo("t2", "约见监理", "")}));
    days["2026-01-06"] = calendarDay("2026-01-06", Json::array(),
                                     Json::array({calendarProject("14", "P-014", "东湖公寓", "东湖物业",
                                                                  "settled", "2025-10-01", "2026-01-06")}),
                                     Json::array());
    days["2026-01-20"] =
        calendarDay("2026-01-20", Json::array(), Json::array(),
                    Json::array({calendarTodo("t3", "提交月报"), calendarTodo("t4", "安全巡检")}));
    days["2025-12-31"] = calendarDay(
        "2025-12-31",
        Json::array({calendarProject("15", "P-015", "西站配套", "铁投集团", "processing", "2025-12-31")}),
        Json::array(), Json::array());
    return seed;
}

} // namespace WorkbenchSeeds
