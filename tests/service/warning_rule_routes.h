#pragma once

#include "local_service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the warning-rule routes of both domains hold.
struct WarningRuleRoutesSeed
{
    using OrderedJson = nlohmann::ordered_json;

    // The tenant's current rules as the routes answer them ("warningType", "warningName",
    // "offsetUnit", "offsetUnitLabel", "offsetValue", "enabled", "sourceType", "status", "remark").
    std::vector<OrderedJson> current;
    // The template rules by package id ("0": the system default template). A listed package without
    // rules of its own answers the system template's.
    std::map<std::string, std::vector<OrderedJson>> templates;
    // The package options ("packageId", "packageName") in the order listed.
    std::vector<OrderedJson> packages;
    // Whole bodies answered instead, by "METHOD /path" as the request names it (query left out).
    std::map<std::string, OrderedJson> replies;

    // A rule object; a unit of "none" has no threshold, and a null value leaves "offsetValue" out.
    static OrderedJson rule(const std::string &type, const std::string &name, const std::string &unit,
                            const std::string &unitLabel, OrderedJson value, bool enabled,
                            const std::string &sourceType);
};

// One save the routes received.
struct WarningRuleSave
{
    std::string path;
    nlohmann::ordered_json body;
};

// The warning-rule routes over one seed; changeable while the service runs. A save that the routes
// take is kept, so the next read returns it: the rules sent replace the stored ones of that warning
// type and take the source of the level saved ("tenant_config", "package_template", or
// "system_template" for the system default template "0").
class WarningRuleRouteState final
{
public:
    using OrderedJson = nlohmann::ordered_json;

    explicit WarningRuleRouteState(WarningRuleRoutesSeed seed);

    template <typename Change>
    void change(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_seed);
    }
    WarningRuleRoutesSeed seed() const;
    std::vector<WarningRuleSave> saves() const;

    ServiceReply current() const;
    // The package's template rules; an unknown package is refused with "套餐不存在".
    ServiceReply templateOf(const std::string &packageId) const;
    ServiceReply packages() const;
    // {"rules": [...]} for the current rules (no package) or a package's template; a rule of an
    // unknown type ("预警类型不存在") or a threshold outside 0–999 ("提醒阈值须为 0–999 的整数") refuses
    // the whole save.
    ServiceReply save(const ServiceRequest &request, const std::optional<std::string> &packageId);
    std::optional<OrderedJson> replyFor(const ServiceRequest &request, const std::string &prefix) const;

private:
    bool knowsPackage(const std::string &packageId) const;
    std::vector<OrderedJson> templateRules(const std::string &packageId) const;

    mutable std::mutex m_mutex;
    WarningRuleRoutesSeed m_seed;
    std::vector<WarningRuleSave> m_saves;
};

// GET and PUT "/erp/warning-rule/current" and "/erp/warning-rule/template/<id>", the same under
// "/av/warning-rule/", and GET "/system/tenant/package/selectList", under the prefix.
std::shared_ptr<WarningRuleRouteState> installWarningRuleRoutes(LocalService &service,
                                                                WarningRuleRoutesSeed seed = {},
                                                                const std::string &prefix = {});

// The same routes over the state each request is answered from (one per tenant, say).
using WarningRuleStateOf =
    std::function<std::shared_ptr<WarningRuleRouteState>(const ServiceRequest &request)>;
void installWarningRuleRoutes(LocalService &service, WarningRuleStateOf stateOf,
                              const std::string &prefix = {});
