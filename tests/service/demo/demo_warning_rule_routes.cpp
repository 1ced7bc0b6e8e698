#include "demo_routes.h"

#include "service/warning_rule_routes.h"

#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;
using WarningSeed = WarningRuleRoutesSeed;

// A tenant's rules: every source and unit, one rule without a threshold, and the templates of the
// system default and of the tenant's own package; the other listed packages answer the system's.
WarningSeed demoWarningRules(bool av)
{
    WarningSeed seed;
    seed.current = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", av ? 15 : 30, true,
                          "tenant_config"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 7, true, "package_template"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 1, false, "system_template"),
        WarningSeed::rule("receivable_overdue", "应收逾期提醒", "day", "天", 10, true, "default"),
        WarningSeed::rule("stock_low", "库存不足提醒", "none", "无", nullptr, true, "default"),
        WarningSeed::rule("qualification_expire", "资质到期提醒", "month", "月", 2, true, "")};
    seed.current.back()["remark"] = "资质证书到期前提醒";
    seed.templates["0"] = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", 30, true, "system_template"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 5, true, "system_template"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 1, false, "system_template"),
        WarningSeed::rule("stock_low", "库存不足提醒", "none", "无", nullptr, true, "system_template")};
    seed.templates["102"] = {
        WarningSeed::rule("contract_expire", "合同到期提醒", "day", "天", 20, true, "package_template"),
        WarningSeed::rule("payment_due", "付款到期提醒", "day", "天", 7, true, "package_template"),
        WarningSeed::rule("invoice_overdue", "开票逾期提醒", "month", "月", 2, true, "package_template"),
        WarningSeed::rule("stock_low", "库存不足提醒", "none", "无", nullptr, false, "package_template")};
    seed.packages = {{{"packageId", 101}, {"packageName", "基础版"}},
                     {{"packageId", 102}, {"packageName", av ? "智慧中台版" : "专业版"}},
                     {{"packageId", 103}, {"packageName", "旗舰版"}}};
    // The av reads are strict: only the factory tenant lists a package without a name.
    if (!av) {
        seed.packages.push_back({{"packageId", 104}, {"packageName", ""}});
    }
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
    installWarningRuleRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace
