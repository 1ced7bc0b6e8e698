#include "demo_routes.h"

#include "service/route_fields.h"
#include "service/warning_rule_routes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using WarningSeed = WarningRuleRoutesSeed;

// The tenant's service package, whose template the tenant's rules follow where it sets them.
const std::string tenantPackage = "102";

// The rules the service has in its code, for the warning types no template sets.
std::vector<OrderedJson> codeDefaults()
{
    std::vector<OrderedJson> rules = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", 30, true, "default"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 3, true, "default"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 1, false, "default"),
        WarningSeed::rule("receivable_overdue", "应收逾期提醒", "day", "天", 10, true, "default"),
        WarningSeed::rule("stock_low", "库存不足提醒", "none", "无", nullptr, true, "default"),
        WarningSeed::rule("qualification_expire", "资质到期提醒", "month", "月", 2, true, "default")};
    rules.back()["remark"] = "资质证书到期前提醒";
    return rules;
}

const OrderedJson *ruleOf(const std::vector<OrderedJson> &rules, const std::string &type)
{
    const auto found = std::find_if(rules.begin(), rules.end(), [&type](const OrderedJson &rule) {
        return RouteFields::fieldText(rule, "warningType") == type;
    });
    return found == rules.end() ? nullptr : &*found;
}

// The tenant's rules as the service derives them: what the tenant set itself stays; every other
// rule takes its values from the tenant's package template where that sets the type, else from the
// system default template, else from the code, and names that source. So a template saved on the
// 套餐模板规则 tab reaches the tenant's rules it governs.
void deriveTenantRules(WarningSeed &seed, const std::vector<OrderedJson> &defaults)
{
    const auto templateOf = [&seed](const std::string &id) {
        const auto found = seed.templates.find(id);
        return found == seed.templates.end() ? std::vector<OrderedJson>() : found->second;
    };
    const std::vector<OrderedJson> package = templateOf(tenantPackage);
    const std::vector<OrderedJson> system = templateOf("0");
    for (OrderedJson &rule : seed.current) {
        if (RouteFields::fieldText(rule, "sourceType") == "tenant_config") {
            continue;
        }
        const std::string type = RouteFields::fieldText(rule, "warningType");
        const OrderedJson *from = ruleOf(package, type);
        const char *source = "package_template";
        if (!from) {
            from = ruleOf(system, type);
            source = "system_template";
        }
        if (!from) {
            from = ruleOf(defaults, type);
            source = "default";
        }
        if (!from) {
            continue;
        }
        rule["enabled"] = from->value("enabled", true);
        if (from->contains("offsetValue")) {
            rule["offsetValue"] = from->at("offsetValue");
        }
        rule["sourceType"] = source;
    }
}

// A tenant's rules and templates: the tenant sets its contract reminder itself; its package template
// sets the payment and invoice reminders, the system default template the stock reminder, and the
// code the receivable and qualification reminders. The other listed packages answer the system's.
WarningSeed demoWarningRules(bool av)
{
    WarningSeed seed;
    seed.current = codeDefaults();
    seed.current.front()["offsetValue"] = av ? 15 : 30;
    seed.current.front()["sourceType"] = "tenant_config";
    seed.templates["0"] = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", 30, true, "system_template"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 5, true, "system_template"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 1, false, "system_template"),
        WarningSeed::rule("stock_low", "库存不足提醒", "none", "无", nullptr, true, "system_template")};
    seed.templates[tenantPackage] = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", 20, true, "package_template"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 7, true, "package_template"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 2, true, "package_template")};
    seed.packages = {{{"packageId", 101}, {"packageName", "基础版"}},
                     {{"packageId", 102}, {"packageName", av ? "智慧中台版" : "专业版"}},
                     {{"packageId", 103}, {"packageName", "旗舰版"}}};
    if (!av) {
        seed.packages.push_back({{"packageId", 104}, {"packageName", "集团定制版"}});
    }
    deriveTenantRules(seed, codeDefaults());
    return seed;
}

// The warning configuration of both demo tenants under "智慧中台", each tenant with rules of its own;
// a save is kept, so the next read returns it.
const DemoRouteRegistration warningRuleRoutesRegistration("warning_rules", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        seed.avComponents["erp/warningRule/index"] = "av/warningRule/index";
        addDemoMenuEntries(
            seed.routers, "/insight", "智慧中台",
            OrderedJson::array({demoMenu("warning-rule", "预警配置", "erp/warningRule/index")}));
    });
    auto factory = std::make_shared<WarningRuleRouteState>(demoWarningRules(false));
    auto av = std::make_shared<WarningRuleRouteState>(demoWarningRules(true));
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    // Every read and save answers the tenant's rules as derived from the templates as they stand.
    installWarningRuleRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) {
            const std::shared_ptr<WarningRuleRouteState> state = tokens->isAv(request) ? av : factory;
            state->change([](WarningSeed &seed) { deriveTenantRules(seed, codeDefaults()); });
            return state;
        },
        context.prefix);
});

} // namespace
