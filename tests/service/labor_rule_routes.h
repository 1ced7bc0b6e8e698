#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the labour calculation rule routes hold.
struct LaborRuleRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The current rule as "/erp/labor-calculation-rule/current" answers it: "ruleVersion",
    // "configured", "compatibilityMode", "statusMessage", "normalShiftMinutes",
    // "overtimeShiftMinutes" and "periods" ({"periodType","startTime","endTime"}). The default is the
    // tenant without a rule of its own, calculated on the old fixed basis.
    OrderedJson current = {{"ruleVersion", 0},
                           {"configured", false},
                           {"compatibilityMode", true},
                           {"statusMessage", ""},
                           {"normalShiftMinutes", 480},
                           {"overtimeShiftMinutes", 360},
                           {"periods", OrderedJson::array()}};
    // The id of the current version, which the reports worked out with it name; each publish makes
    // the next.
    long long ruleId = 1;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;
};

// The labour calculation rule routes over one rule; changeable while the service runs.
class LaborRuleRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit LaborRuleRouteState(LaborRuleRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    LaborRuleRoutesSeed seed() const;
    // The bodies of the publishes received, oldest first.
    std::vector<OrderedJson> published() const;

    ServiceReply current() const;
    // The current version as the labour reports reckon with it: {"ruleId","ruleVersion",
    // "normalShiftMinutes","overtimeShiftMinutes"}.
    OrderedJson reportRule() const;
    // A body with two minute values and periods becomes the next version, configured and out of the
    // compatibility mode, with the service's status message; anything else is refused, and periods
    // that share a minute of the day (one ending before it starts runs past midnight) with
    // "时段之间不能重叠".
    ServiceReply publish(const ServiceRequest &request);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    mutable std::mutex m_mutex;
    LaborRuleRoutesSeed m_seed;
    std::vector<OrderedJson> m_published;
};

// GET "/erp/labor-calculation-rule/current" and PUT "/erp/labor-calculation-rule" under the prefix.
std::shared_ptr<LaborRuleRouteState>
installLaborRuleRoutes(LocalService &service, LaborRuleRoutesSeed seed = {}, const std::string &prefix = {});
