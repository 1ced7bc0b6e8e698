#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The project calendar of one business domain. Values are JSON as it is sent, so a test can seed
// any shape (counts as texts, a "data" that is no list) besides the ordinary ones.
struct CalendarDomainSeed
{
    // "…/calendar?month=yyyy-MM": the "data" of a month key. A month without an entry answers the
    // days of `days` in that month, in date order, each {"date","entryCount","exitCount","todoCount"}
    // counted from its lists.
    std::map<std::string, nlohmann::ordered_json> months;
    // "…/detail?date=yyyy-MM-dd": the "data" of a date key, normally
    // {"date","entryProjects":[…],"exitProjects":[…],"todoItems":[…]}. A date without an entry
    // answers that form with three empty lists.
    std::map<std::string, nlohmann::ordered_json> days;
};

// What the calendar routes and the workbench summary answer from.
struct CalendarSeed
{
    // "/erp/dashboard/project-schedule/calendar" and "…/detail".
    CalendarDomainSeed factory;
    // "/av/dashboard/project-schedule/calendar" and "…/detail".
    CalendarDomainSeed av;
    // "/mobile/workbench": the "data" as it is sent; null answers a success without data.
    nlohmann::ordered_json workbench = {{"todoCount", 0}, {"finishCount", 0}, {"copyCount", 0}};
    // Whole bodies sent instead of a route's own answer, by method and path after the prefix, e.g.
    // "GET /av/dashboard/project-schedule/calendar" or "GET /mobile/workbench".
    std::map<std::string, nlohmann::ordered_json> replies;
};

// The calendar routes of both domains and the workbench summary over one seed. A month or date
// query that is missing or of the wrong form answers {"code":500,"msg":…}. Every member locks;
// handlers run on the service's threads.
class CalendarRoutesState final
{
public:
    explicit CalendarRoutesState(CalendarSeed seed = {});

    CalendarSeed seed() const;
    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }

    // The answer of any calendar route, given the request path after the prefix.
    ServiceReply answer(const ServiceRequest &request, const std::string &path);

private:
    mutable std::mutex m_mutex;
    CalendarSeed m_seed;
};

// The routes, as (method, path pattern) pairs without the prefix.
const std::vector<std::pair<std::string, std::string>> &calendarRoutePatterns();

// Installs GET "/erp/dashboard/project-schedule/calendar", "…/detail", their "/av/…" twins and
// "/mobile/workbench" at the prefix, answered from a new state.
std::shared_ptr<CalendarRoutesState> installCalendarRoutes(LocalService &service, CalendarSeed seed = {},
                                                           const std::string &prefix = {});

// The same routes, answered by the state the picker gives for each request (one per signed-in
// account); a request it gives none for is answered code 500.
using CalendarStatePicker =
    std::function<std::shared_ptr<CalendarRoutesState>(const ServiceRequest &request)>;
void installCalendarRoutesPerRequest(LocalService &service, CalendarStatePicker picker,
                                     const std::string &prefix = {});

// A project of a day's lists: "projectId", "projectNo", "projectName", "clientName", "projectStatus",
// "entryDate", "exitDate" (empty texts are sent as null).
nlohmann::ordered_json calendarProject(const nlohmann::ordered_json &projectId, const std::string &projectNo,
                                       const std::string &projectName, const std::string &clientName,
                                       const std::string &projectStatus, const std::string &entryDate,
                                       const std::string &exitDate = {});
// A personal to-do: "todoId", "todoTitle", "todoContent" (null when empty) and "todoStatus".
nlohmann::ordered_json calendarTodo(const std::string &todoId, const std::string &title,
                                    const std::string &content = {}, const std::string &status = "pending");
// A day's detail: {"date","entryProjects","exitProjects","todoItems"}.
nlohmann::ordered_json calendarDay(const std::string &date, nlohmann::ordered_json entryProjects,
                                   nlohmann::ordered_json exitProjects, nlohmann::ordered_json todoItems);
