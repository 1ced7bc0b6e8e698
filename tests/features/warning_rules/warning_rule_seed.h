/*
 * Builds the starting data of the warning-rule routes, with the rules in force, the template rules
 * of packages "0" and "12", and the package list.
 */
#pragma once

#include "service/warning_rule_routes.h"

// Rules of every source and unit, for the routes of either domain.
inline WarningRuleRoutesSeed warningRuleTestSeed()
{
    using Seed = WarningRuleRoutesSeed;
    Seed seed;
    seed.current = {Seed::rule("contract_expire", "合同到期", "day", "天", 30, true, "tenant_config"),
                    Seed::rule("invoice_overdue", "开票逾期", "month", "月", 2, false, "package_template"),
                    Seed::rule("stock_low", "库存不足", "none", "无", nullptr, true, "default"),
                    Seed::rule("payment_due", "付款到期", "day", "天", 7, true, "system_template")};
    // The same rule carries different days per source, contract_expire being 30 in `current`, 15
    // here and 20 under "12", so a value read back shows which set it came from.
    seed.templates["0"] = {
        Seed::rule("contract_expire", "合同到期", "day", "天", 15, true, "system_template"),
        Seed::rule("stock_low", "库存不足", "none", "无", nullptr, true, "system_template")};
    seed.templates["12"] = {
        Seed::rule("contract_expire", "合同到期", "day", "天", 20, true, "package_template"),
        Seed::rule("stock_low", "库存不足", "none", "无", nullptr, false, "package_template")};
    // Package 13 gives its id as a JSON number while the others use strings, and no template set
    // has its key.
    seed.packages = {{{"packageId", "0"}, {"packageName", "默认"}},
                     {{"packageId", "12"}, {"packageName", "标准版"}},
                     {{"packageId", 13}, {"packageName", "旗舰版"}}};
    return seed;
}
