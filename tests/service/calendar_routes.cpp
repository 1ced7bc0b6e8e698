/*
 * Answers month and day schedule queries for two domains, plus a workbench query, from seeded JSON
 * held in memory. Installation registers a handler for each route pattern under a prefix; the
 * handler picks a state for the request, strips the prefix and lets that state answer under its
 * lock. A seeded whole reply wins over a computed one. The builders at the end produce records in
 * the shape that the month counting reads back.
 */
#include "calendar_routes.h"

#include "service_reply.h"

#include <cctype>

namespace {

using OrderedJson = nlohmann::ordered_json;

const std::string erpBase = "/erp/dashboard/project-schedule/";
const std::string avBase = "/av/dashboard/project-schedule/";
const std::string workbenchPath = "/mobile/workbench";

OrderedJson failure(const std::string &msg)
{
    return ServiceBody::envelope(500, msg);
}

// Digits where the pattern has '9', the pattern's own character elsewhere.
bool matches(const std::string &text, const std::string &pattern)
{
    // Equal lengths are required first, so the loop can index both strings and a missing
    // parameter, passed as empty text, fails here. Only the shape is checked: "2024-13" passes
    // "9999-99".
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast matters because query text may hold non-ASCII bytes, and std::isdigit is
        // undefined for negative values other than EOF.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// Gives 0 when the day is not an object, the key is absent or its value is not an array, so
// incomplete seeded details still count.
long long sizeOf(const OrderedJson &day, const char *key)
{
    const auto it = day.is_object() ? day.find(key) : day.end();
    return it != day.end() && it->is_array() ? static_cast<long long>(it->size()) : 0;
}

// The days of a month as the service counts them from the seeded details.
OrderedJson monthFromDays(const CalendarDomainSeed &seed, const std::string &month)
{
    OrderedJson days = OrderedJson::array();
    for (const auto &[date, detail] : seed.days) {
        // Keeps dates that start with the month and a dash: "2024-05" takes "2024-05-17" and skips
        // "2024-06-01".
        if (date.rfind(month + "-", 0) != 0) {
            continue;
        }
        const long long entries = sizeOf(detail, "entryProjects");
        const long long exits = sizeOf(detail, "exitProjects");
        const long long todos = sizeOf(detail, "todoItems");
        // Days with nothing on them are left out of the month rather than listed with zero counts.
        if (entries + exits + todos == 0) {
            continue;
        }
        days.push_back({{"date", date}, {"entryCount", entries}, {"exitCount", exits}, {"todoCount", todos}});
    }
    return days;
}

// Any route other than "calendar" is handled as a day detail, so a new route pattern under either
// base needs its own branch here.
OrderedJson domainAnswer(const CalendarDomainSeed &seed, const ServiceRequest &request,
                         const std::string &route)
{
    if (route == "calendar") {
        const std::string month = request.queryValue("month").value_or(std::string());
        if (!matches(month, "9999-99")) {
            return failure("月份参数格式错误");
        }
        const auto found = seed.months.find(month);
        // A seeded month is returned as it stands, even if it disagrees with the seeded days;
        // counting happens only without one.
        return ServiceBody::ok(found != seed.months.end() ? found->second : monthFromDays(seed, month));
    }
    const std::string date = request.queryValue("date").value_or(std::string());
    if (!matches(date, "9999-99-99")) {
        return failure("日期参数格式错误");
    }
    const auto found = seed.days.find(date);
    // A well-formed date without seeded details still succeeds, with three empty lists.
    return ServiceBody::ok(
        found != seed.days.end()
            ? found->second
            : calendarDay(date, OrderedJson::array(), OrderedJson::array(), OrderedJson::array()));
}

// Empty text becomes JSON null, so the key stays in the record.
OrderedJson optionalText(const std::string &text)
{
    return text.empty() ? OrderedJson() : OrderedJson(text);
}

} // namespace

CalendarRoutesState::CalendarRoutesState(CalendarSeed seed)
    : m_seed(std::move(seed))
{}

CalendarSeed CalendarRoutesState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

ServiceReply CalendarRoutesState::answer(const ServiceRequest &request, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // Looked up before any parameter check, so a seeded reply also replaces the format errors. The
    // key has no prefix or query, as in "GET /mobile/workbench".
    if (const auto reply = m_seed.replies.find(request.method + " " + path); reply != m_seed.replies.end()) {
        return ServiceReply(reply->second);
    }
    if (path == workbenchPath) {
        // An unset workbench still answers 200, but through the plain envelope without passing any
        // data.
        return m_seed.workbench.is_null() ? ServiceReply(ServiceBody::envelope(200, "操作成功"))
                                          : ServiceReply(ServiceBody::ok(m_seed.workbench));
    }
    if (path.rfind(erpBase, 0) == 0) {
        return domainAnswer(m_seed.factory, request, path.substr(erpBase.size()));
    }
    if (path.rfind(avBase, 0) == 0) {
        return domainAnswer(m_seed.av, request, path.substr(avBase.size()));
    }
    return ServiceBody::envelope(404, "not found");
}

const std::vector<std::pair<std::string, std::string>> &calendarRoutePatterns()
{
    static const std::vector<std::pair<std::string, std::string>> patterns{
        {"GET", erpBase + "calendar"}, {"GET", erpBase + "detail"}, {"GET", avBase + "calendar"},
        {"GET", avBase + "detail"},    {"GET", workbenchPath},
    };
    return patterns;
}

void installCalendarRoutesPerRequest(LocalService &service, CalendarStatePicker picker,
                                     const std::string &prefix)
{
    // One picker is shared by the handlers, so state inside it is not copied per route.
    auto shared = std::make_shared<const CalendarStatePicker>(std::move(picker));
    for (const auto &[method, pattern] : calendarRoutePatterns()) {
        service.on(method, prefix + pattern, [shared, prefix](const ServiceRequest &request) -> ServiceReply {
            const std::shared_ptr<CalendarRoutesState> state = (*shared)(request);
            if (!state) {
                return ServiceBody::envelope(500, "没有可用的日程数据");
            }
            // The route was registered as prefix plus pattern, so cutting the prefix length leaves
            // the path that the state compares with its bases.
            return state->answer(request, request.path.substr(prefix.size()));
        });
    }
}

std::shared_ptr<CalendarRoutesState> installCalendarRoutes(LocalService &service, CalendarSeed seed,
                                                           const std::string &prefix)
{
    auto state = std::make_shared<CalendarRoutesState>(std::move(seed));
    // The handlers capture the same pointer that is returned, so they keep the state alive even if
    // the caller drops it.
    installCalendarRoutesPerRequest(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

OrderedJson calendarProject(const OrderedJson &projectId, const std::string &projectNo,
                            const std::string &projectName, const std::string &clientName,
                            const std::string &projectStatus, const std::string &entryDate,
                            const std::string &exitDate)
{
    // Each inner pair starts with a string, which makes nlohmann::json build an object here
    // instead of an array.
    return {{"projectId", projectId},
            {"projectNo", projectNo},
            {"projectName", projectName},
            {"clientName", optionalText(clientName)},
            {"projectStatus", optionalText(projectStatus)},
            {"entryDate", optionalText(entryDate)},
            {"exitDate", optionalText(exitDate)}};
}

// Only empty content turns into null; an empty title or status stays an empty string.
OrderedJson calendarTodo(const std::string &todoId, const std::string &title, const std::string &content,
                         const std::string &status)
{
    return {{"todoId", todoId},
            {"todoTitle", title},
            {"todoContent", optionalText(content)},
            {"todoStatus", status}};
}

// The three list keys must match those counted for a month, or its counts drop to 0.
OrderedJson calendarDay(const std::string &date, OrderedJson entryProjects, OrderedJson exitProjects,
                        OrderedJson todoItems)
{
    return {{"date", date},
            {"entryProjects", std::move(entryProjects)},
            {"exitProjects", std::move(exitProjects)},
            {"todoItems", std::move(todoItems)}};
}
