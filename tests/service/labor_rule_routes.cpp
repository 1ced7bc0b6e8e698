/*
 * Serves one labour calculation rule from memory and lets a publish replace it with its next
 * version. The rule, its id and the record of received bodies sit behind one mutex, which the
 * reads, the publish and the canned replies all take. A publish parses the body, records it,
 * checks its values and then its periods, and changes the rule after the last check has passed.
 * The installer hands the same shared state to both route handlers and to the caller, so a test
 * can read or change what the running service answers.
 */
#include "labor_rule_routes.h"

#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

#include <optional>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Checks the shape that publish() relies on when it indexes the body afterwards. An empty
// "periods" array passes, and the periods' own times are not looked at here. A minute value must
// be a JSON integer, so 480 passes while "480" and 480.5 are refused.
bool isPublishable(const OrderedJson &body)
{
    if (!body.is_object() || !body.contains("periods") || !body["periods"].is_array()) {
        return false;
    }
    for (const char *key : {"normalShiftMinutes", "overtimeShiftMinutes"}) {
        if (!body.contains(key) || !body[key].is_number_integer()) {
            return false;
        }
        // Read at 64 bits so that an oversized number meets the range check instead of being
        // narrowed into it; 1440 is the 24 * 60 minutes of a day.
        const long long minutes = body[key].get<long long>();
        if (minutes < 1 || minutes > 1440) {
            return false;
        }
    }
    return true;
}

// Minutes after midnight of an "HH:mm" text; none for another text.
std::optional<int> minuteOfDay(const OrderedJson &period, const char *key)
{
    const std::string text = RouteFields::fieldText(period, key);
    // The fixed length means hours need their leading zero: "08:30" goes on and gives 8 * 60 + 30
    // = 510, "8:30" gives none.
    if (text.size() != 5 || text[2] != ':') {
        return std::nullopt;
    }
    // std::stoi throws when a half does not begin with a number, as in "ab:cd"; that counts as no
    // time rather than as a failed request.
    try {
        const int hours = std::stoi(text.substr(0, 2));
        const int minutes = std::stoi(text.substr(3, 2));
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
            return std::nullopt;
        }
        return hours * 60 + minutes;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Whether two periods share a minute of the day; a period whose end is not after its start runs on
// past midnight (the same start and end: the whole day).
bool periodsOverlap(const OrderedJson &periods)
{
    std::vector<bool> taken(24 * 60, false);
    for (const OrderedJson &period : periods) {
        const std::optional<int> start = minuteOfDay(period, "startTime");
        const std::optional<int> end = minuteOfDay(period, "endTime");
        // A period without two readable times takes no minutes and so cannot clash with another.
        if (!start || !end) {
            continue;
        }
        int minute = *start;
        // The end minute is left free, so 08:00-12:00 and 12:00-18:00 do not clash. 22:00-02:00
        // takes 1320 to 1439, wraps, then takes 0 to 119. Testing after the step is what lets an
        // equal start and end run through all 1440 minutes.
        do {
            if (taken[std::size_t(minute)]) {
                return true;
            }
            taken[std::size_t(minute)] = true;
            minute = (minute + 1) % (24 * 60);
        } while (minute != *end);
    }
    return false;
}

} // namespace

LaborRuleRouteState::LaborRuleRouteState(LaborRuleRoutesSeed seed)
    : m_seed(std::move(seed))
{}

LaborRuleRoutesSeed LaborRuleRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::vector<OrderedJson> LaborRuleRouteState::published() const
{
    std::lock_guard lock(m_mutex);
    return m_published;
}

ServiceReply LaborRuleRouteState::current() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(m_seed.current);
}

OrderedJson LaborRuleRouteState::reportRule() const
{
    std::lock_guard lock(m_mutex);
    const OrderedJson &rule = m_seed.current;
    // The id goes out as text; the defaults apply when a seed or a change() left the key out of
    // the rule.
    return {{"ruleId", std::to_string(m_seed.ruleId)},
            {"ruleVersion", rule.value("ruleVersion", OrderedJson(0))},
            {"normalShiftMinutes", rule.value("normalShiftMinutes", OrderedJson(480))},
            {"overtimeShiftMinutes", rule.value("overtimeShiftMinutes", OrderedJson(360))}};
}

ServiceReply LaborRuleRouteState::publish(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    // Recorded before the checks, so published() also lists bodies that are refused below; one
    // that does not parse has already returned and is not listed.
    m_published.push_back(body);
    if (!isPublishable(body)) {
        return ServiceBody::envelope(500, "用工核算规则参数无效");
    }
    if (periodsOverlap(body["periods"])) {
        return ServiceBody::envelope(500, "时段之间不能重叠");
    }
    // Reached once nothing can be refused any more, so a refused publish leaves id and version as
    // they were. Id 1 with version 0 becomes id 2 with version 1.
    ++m_seed.ruleId;
    OrderedJson &rule = m_seed.current;
    rule["ruleVersion"] = rule.value("ruleVersion", 0) + 1;
    rule["configured"] = true;
    rule["compatibilityMode"] = false;
    rule["statusMessage"] = "";
    // Copied key by key: other keys of the body do not enter the rule, and other keys of the rule
    // stay.
    rule["normalShiftMinutes"] = body["normalShiftMinutes"];
    rule["overtimeShiftMinutes"] = body["overtimeShiftMinutes"];
    rule["periods"] = body["periods"];
    return ServiceBody::ok(nullptr);
}

std::optional<OrderedJson> LaborRuleRouteState::replyFor(const ServiceRequest &request,
                                                         const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return RouteFields::seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<LaborRuleRouteState> installLaborRuleRoutes(LocalService &service, LaborRuleRoutesSeed seed,
                                                            const std::string &prefix)
{
    auto state = std::make_shared<LaborRuleRouteState>(std::move(seed));
    const SeededRouteInstaller route = seededRouteInstaller(service, state, prefix);
    route("GET", "/erp/labor-calculation-rule/current",
          [state](const ServiceRequest &) { return state->current(); });
    route("PUT", "/erp/labor-calculation-rule",
          [state](const ServiceRequest &request) { return state->publish(request); });
    return state;
}
