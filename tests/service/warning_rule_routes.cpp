/*
 * Answers the warning-rule reads and saves of two domains, and the package option list, from one
 * in-memory seed behind a mutex. Each request first picks its state, then looks for a seeded
 * whole-body reply, and reaches the state's own handler when there is none. A save checks the
 * body, applies the sent rules to a copy of the stored ones and puts the copy back once all of
 * them matched, so a refused save leaves the rules as they were. The public methods take the lock;
 * the private helpers expect it to be held.
 */
#include "warning_rule_routes.h"

#include "route_fields.h"
#include "service_reply.h"

#include <algorithm>
#include <string_view>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Starts from an explicit array so that an empty vector answers [] and not null.
OrderedJson warningRuleList(const std::vector<OrderedJson> &rules)
{
    OrderedJson list = OrderedJson::array();
    for (const OrderedJson &rule : rules) {
        list.push_back(rule);
    }
    return list;
}

// The rules with the sent ones applied: enabled, threshold, status and remark of each type sent.
bool applyWarningRules(std::vector<OrderedJson> &stored, const OrderedJson &sent, const std::string &source)
{
    // Rules are changed in place as the loop runs, so an unknown type halfway returns false with
    // the earlier ones already changed. The caller must pass a copy and drop it on false. A type
    // sent twice is applied twice, in the order sent.
    for (const OrderedJson &rule : sent) {
        const std::string type = RouteFields::fieldText(rule, "warningType");
        const auto found = std::find_if(stored.begin(), stored.end(), [&type](const OrderedJson &candidate) {
            return RouteFields::fieldText(candidate, "warningType") == type;
        });
        if (found == stored.end()) {
            return false;
        }
        OrderedJson &target = *found;
        // A rule sent as it stands keeps where its values come from: only a changed one becomes the
        // saver's own (the page sends every rule of the tab).
        const OrderedJson before = target;
        // A rule sent without "enabled" is switched on, while a missing status or remark leaves
        // the stored one alone.
        target["enabled"] = rule.value("enabled", true);
        // With a unit of "none" a threshold that was sent is ignored; with another unit a missing
        // one is stored as 0.
        if (RouteFields::fieldText(target, "offsetUnit") != "none") {
            target["offsetValue"] = rule.value("offsetValue", OrderedJson(0));
        }
        if (rule.contains("status")) {
            target["status"] = rule["status"];
        }
        if (rule.contains("remark")) {
            target["remark"] = rule["remark"];
        }
        // A rule stored without a status counts as enabled ("0"), as the page reads it.
        const auto same = [&](const char *key) {
            const auto text = [key](const OrderedJson &kept) {
                const std::string value = RouteFields::fieldText(kept, key);
                return value.empty() && std::string_view(key) == "status" ? std::string("0") : value;
            };
            return text(before) == text(target);
        };
        // The comparison is by text. A rule stored without a status and sent with "0" is unchanged
        // and keeps its source, while a threshold moved from 3 to 5 takes the new one.
        if (!same("enabled") || !same("offsetValue") || !same("status") || !same("remark")) {
            target["sourceType"] = source;
        }
    }
    return true;
}

// Has to pass before applyWarningRules runs, because the value() calls there throw on a rule that
// is not an object. Both 0 and 999 are accepted.
bool validWarningThresholds(const OrderedJson &sent)
{
    for (const OrderedJson &rule : sent) {
        if (!rule.is_object() || !rule.contains("warningType")) {
            return false;
        }
        // A missing threshold reads as 0 and passes, while an explicit null, the text "8" or 8.5
        // is not an integer and is refused, whatever the rule's unit.
        const OrderedJson value = rule.value("offsetValue", OrderedJson(0));
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 999) {
            return false;
        }
    }
    return true;
}

} // namespace

OrderedJson WarningRuleRoutesSeed::rule(const std::string &type, const std::string &name,
                                        const std::string &unit, const std::string &unitLabel,
                                        OrderedJson value, bool enabled, const std::string &sourceType)
{
    OrderedJson rule = {
        {"warningType", type}, {"warningName", name}, {"offsetUnit", unit}, {"offsetUnitLabel", unitLabel}};
    if (!value.is_null()) {
        rule["offsetValue"] = std::move(value);
    }
    rule["enabled"] = enabled;
    rule["sourceType"] = sourceType;
    rule["status"] = "0";
    return rule;
}

WarningRuleRouteState::WarningRuleRouteState(WarningRuleRoutesSeed seed)
    : m_seed(std::move(seed))
{}

// Returns a copy made under the lock, so a test can read it while requests go on changing the
// state.
WarningRuleRoutesSeed WarningRuleRouteState::seed() const
{
    std::lock_guard lock(m_mutex);
    return m_seed;
}

std::vector<WarningRuleSave> WarningRuleRouteState::saves() const
{
    std::lock_guard lock(m_mutex);
    return m_saves;
}

// "0" is known even when no system template is seeded, and a package with template rules is known
// even when the option list lacks it.
bool WarningRuleRouteState::knowsPackage(const std::string &packageId) const
{
    if (packageId == "0" || m_seed.templates.count(packageId)) {
        return true;
    }
    return std::any_of(m_seed.packages.begin(), m_seed.packages.end(),
                       [&packageId](const OrderedJson &package) {
                           return RouteFields::fieldText(package, "packageId") == packageId;
                       });
}

// Returns a copy, so callers may edit it freely. Inherited rules are relabelled "system_template"
// whatever source they were stored with; with no "0" entry either, the list is empty.
std::vector<OrderedJson> WarningRuleRouteState::templateRules(const std::string &packageId) const
{
    const auto own = m_seed.templates.find(packageId);
    if (own != m_seed.templates.end()) {
        return own->second;
    }
    const auto system = m_seed.templates.find("0");
    std::vector<OrderedJson> rules =
        system == m_seed.templates.end() ? std::vector<OrderedJson>() : system->second;
    for (OrderedJson &rule : rules) {
        rule["sourceType"] = "system_template";
    }
    return rules;
}

ServiceReply WarningRuleRouteState::current() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(warningRuleList(m_seed.current));
}

ServiceReply WarningRuleRouteState::templateOf(const std::string &packageId) const
{
    std::lock_guard lock(m_mutex);
    if (!knowsPackage(packageId)) {
        return ServiceBody::envelope(500, "套餐不存在");
    }
    return ServiceBody::ok(warningRuleList(templateRules(packageId)));
}

ServiceReply WarningRuleRouteState::packages() const
{
    std::lock_guard lock(m_mutex);
    return ServiceBody::ok(warningRuleList(m_seed.packages));
}

// Holds the lock from parsing to storing, so no other save or change can come between the copy
// taken and the copy written back.
ServiceReply WarningRuleRouteState::save(const ServiceRequest &request,
                                         const std::optional<std::string> &packageId)
{
    std::lock_guard lock(m_mutex);
    OrderedJson body;
    try {
        body = request.json();
    } catch (const std::exception &) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    // Recorded before the checks below, so saves() also shows bodies that are then refused; only a
    // body that failed to parse is left out.
    m_saves.push_back({request.path, body});
    // contains() has to come before body["rules"], which would insert a null under a missing key.
    if (!body.is_object() || !body.contains("rules") || !body["rules"].is_array()) {
        return ServiceBody::envelope(400, "请求体格式错误");
    }
    if (!validWarningThresholds(body["rules"])) {
        return ServiceBody::envelope(500, "提醒阈值须为 0–999 的整数");
    }
    if (packageId && !knowsPackage(*packageId)) {
        return ServiceBody::envelope(500, "套餐不存在");
    }
    // For a package without rules of its own this is the inherited system copy. Storing it gives
    // the package its own entry: changed rules become "package_template", untouched ones stay
    // "system_template", and later edits of "0" no longer reach it.
    std::vector<OrderedJson> rules = packageId ? templateRules(*packageId) : m_seed.current;
    // The system default template ("0") stays the system's own source when an administrator edits it.
    const char *source = !packageId          ? "tenant_config"
                         : *packageId == "0" ? "system_template"
                                             : "package_template";
    if (!applyWarningRules(rules, body["rules"], source)) {
        return ServiceBody::envelope(500, "预警类型不存在");
    }
    if (packageId) {
        m_seed.templates[*packageId] = std::move(rules);
    } else {
        m_seed.current = std::move(rules);
    }
    return ServiceBody::ok(nullptr);
}

// Locks and unlocks before the handler locks again. A seeded reply ends the request, so a save
// answered this way is neither applied nor recorded.
std::optional<OrderedJson> WarningRuleRouteState::replyFor(const ServiceRequest &request,
                                                           const std::string &prefix) const
{
    std::lock_guard lock(m_mutex);
    return RouteFields::seededReply(m_seed.replies, request, prefix);
}

std::shared_ptr<WarningRuleRouteState>
installWarningRuleRoutes(LocalService &service, WarningRuleRoutesSeed seed, const std::string &prefix)
{
    auto state = std::make_shared<WarningRuleRouteState>(std::move(seed));
    installWarningRuleRoutes(
        service, [state](const ServiceRequest &) { return state; }, prefix);
    return state;
}

void installWarningRuleRoutes(LocalService &service, WarningRuleStateOf stateOf, const std::string &prefix)
{
    const auto route =
        [&service, stateOf,
         prefix](const std::string &method, const std::string &path,
                 std::function<ServiceReply(WarningRuleRouteState &, const ServiceRequest &)> answer) {
            // The handler runs after this function has returned, so it holds copies of what it
            // needs. The state it picks is dereferenced directly, so stateOf must not return null.
            service.on(method, prefix + path,
                       [stateOf, prefix, answer](const ServiceRequest &request) -> ServiceReply {
                           const std::shared_ptr<WarningRuleRouteState> state = stateOf(request);
                           if (auto reply = state->replyFor(request, prefix)) {
                               return *reply;
                           }
                           return answer(*state, request);
                       });
        };
    for (const std::string domain : {"/erp", "/av"}) {
        const std::string base = domain + "/warning-rule/";
        route("GET", base + "current",
              [](WarningRuleRouteState &state, const ServiceRequest &) { return state.current(); });
        route("PUT", base + "current", [](WarningRuleRouteState &state, const ServiceRequest &request) {
            return state.save(request, std::nullopt);
        });
        const std::string templates = base + "template/";
        // The id starts behind the prefix and the fixed part: with "/prod-api" (9) and
        // "/erp/warning-rule/template/" (27) the offset is 36, so
        // "/prod-api/erp/warning-rule/template/12" gives "12".
        const std::size_t idAt = prefix.size() + templates.size();
        route("GET", templates + "*", [idAt](WarningRuleRouteState &state, const ServiceRequest &request) {
            return state.templateOf(request.path.substr(std::min(idAt, request.path.size())));
        });
        route("PUT", templates + "*", [idAt](WarningRuleRouteState &state, const ServiceRequest &request) {
            return state.save(request, request.path.substr(std::min(idAt, request.path.size())));
        });
    }
    route("GET", "/system/tenant/package/selectList",
          [](WarningRuleRouteState &state, const ServiceRequest &) { return state.packages(); });
}
