#include "labor_rule_routes.h"

#include "route_fields.h"
#include "seeded_route.h"
#include "service_reply.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

bool isPublishable(const OrderedJson &body)
{
    if (!body.is_object() || !body.contains("periods") || !body["periods"].is_array()) {
        return false;
    }
    for (const char *key : {"normalShiftMinutes", "overtimeShiftMinutes"}) {
        if (!body.contains(key) || !body[key].is_number_integer()) {
            return false;
        }
        const long long minutes = body[key].get<long long>();
        if (minutes < 1 || minutes > 1440) {
            return false;
        }
    }
    return true;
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

ServiceReply LaborRuleRouteState::publish(const ServiceRequest &request)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    m_published.push_back(body);
    if (!isPublishable(body)) {
        return ServiceBody::envelope(500, "用工核算规则参数无效");
    }
    OrderedJson &rule = m_seed.current;
    rule["ruleVersion"] = rule.value("ruleVersion", 0) + 1;
    rule["configured"] = true;
    rule["compatibilityMode"] = false;
    rule["statusMessage"] = "";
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
