// The system parameters of each demo tenant, built in and the tenant's own, over three pages.
#include "demo_routes.h"

#include "service/system_config_routes.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The parameters the service brings: the same in every tenant.
void addBuiltInParameters(SystemConfigRoutesSeed &seed)
{
    // The counter is worked on locally and written back at the end, so the tenant's parameters
    // continue where these stop. The eight records take 1001 to 1008 in the factory tenant and
    // 2001 to 2008 in the av one.
    long long id = seed.nextId;
    // Every record added here is marked "Y", which sets the built-in parameters apart from the
    // tenant's own, marked "N". The id goes up with each call, so inserting a line shifts the ids
    // of all that follow.
    const auto add = [&seed, &id](const std::string &name, const std::string &key, const std::string &value,
                                  const std::string &time, const std::string &remark) {
        seed.configs.push_back(systemConfigRecord(id++, name, key, value, "Y", time, remark));
    };
    add("主框架页-默认皮肤样式名称", "sys.index.skinName", "skin-blue", "2026-01-05 10:00:00",
        "蓝色 skin-blue、绿色 skin-green、紫色 skin-purple");
    add("主框架页-侧边栏主题", "sys.index.sideTheme", "theme-dark", "2026-01-05 10:00:00",
        "深色主题 theme-dark，浅色主题 theme-light");
    add("账号自助-是否开启用户注册功能", "sys.account.registerUser", "false", "2026-01-05 10:00:00",
        "是否开启注册用户功能（true 开启，false 关闭）");
    // The sign-in check in the registration below looks for exactly this key. If it were renamed
    // here alone, the check would find nothing and leave the captcha on whatever the value.
    add("账号自助-验证码开关", "sys.account.captchaEnabled", "true", "2026-01-05 10:00:00",
        "是否开启验证码功能（true 开启，false 关闭）");
    add("用户登录-黑名单列表", "sys.login.blackIPList", "", "2026-01-05 10:00:00",
        "设置登录 IP 黑名单限制，多个匹配项以 ; 分隔");
    add("OSS 预览列表资源开关", "sys.oss.previewListResource", "true", "2026-01-05 10:00:00",
        "true：开启，false：关闭");
    add("工作流-流程实例超时提醒", "sys.workflow.timeoutHours", "48", "2026-02-10 08:30:00",
        "审批节点停留超过该小时数时提醒");
    add("消息-工作通知保留天数", "sys.message.keepDays", "180", "2026-02-10 08:30:00", "");
    seed.nextId = id;
}

// The tenant's own parameters, written by its administrators over the year.
void addTenantParameters(SystemConfigRoutesSeed &seed, bool av)
{
    // Must run after the built-in parameters, since it takes over their counter. Sixteen records
    // follow in either branch, 1009 to 1024 for the factory tenant and 2009 to 2024 for the av
    // one.
    long long id = seed.nextId;
    // The remark may be left out here and is then empty.
    const auto add = [&seed, &id](const std::string &name, const std::string &key, const std::string &value,
                                  const std::string &time, const std::string &remark = {}) {
        seed.configs.push_back(systemConfigRecord(id++, name, key, value, "N", time, remark));
    };
    // Each branch uses its own key prefix, "av." or "erp.". Values are text even when they are
    // numbers or switches, so "0.20" keeps its last zero.
    if (av) {
        add("演出项目-默认结算周期", "av.project.settleCycle", "30", "2026-03-02 09:15:00", "单位：天");
        add("演出项目-设备押金比例", "av.project.depositRate", "0.20", "2026-03-02 09:16:40");
        add("巡演-默认出发城市", "av.tour.homeCity", "深圳", "2026-03-18 14:05:12");
        add("设备-租赁最短天数", "av.equipment.minRentDays", "3", "2026-04-01 10:20:00");
        add("设备-归还检查项", "av.equipment.returnChecks", "外观;通电;配件", "2026-04-01 10:22:31",
            "多个检查项以 ; 分隔");
        add("人员-舞台工作时长上限", "av.crew.maxHours", "12", "2026-05-09 16:40:00", "单位：小时");
        add("报价-税率", "av.quote.taxRate", "0.06", "2026-05-20 11:00:00");
        add("报价-有效天数", "av.quote.validDays", "15", "2026-06-03 09:30:00");
        add("付款-大额审批阈值", "av.payment.largeAmount", "50000.00", "2026-06-18 15:12:09", "单位：元");
        add("发票-默认开票项目", "av.invoice.defaultItem", "演出服务费", "2026-07-07 10:05:00");
        add("库存-安全库存提醒", "av.stock.safeWarning", "true", "2026-08-11 08:50:00");
        add("合同-到期提醒天数", "av.contract.warnDays", "30", "2026-09-01 09:00:00");
        add("结算-奖金比例上限", "av.settlement.maxBonusRate", "0.15", "2026-09-26 17:45:10");
        add("看板-客户排名条数", "av.dashboard.rankingSize", "10", "2026-10-15 13:20:00");
        add("考勤-打卡半径", "av.attendance.radiusMeters", "300", "2026-11-02 09:10:00", "单位：米");
        add("消息-预警推送时间", "av.warning.pushTime", "08:30", "2026-12-01 08:00:00");
    } else {
        add("项目-立项编号前缀", "erp.project.codePrefix", "XM", "2026-03-02 09:15:00");
        add("项目-预警提前天数", "erp.project.warnDays", "7", "2026-03-02 09:16:40", "到期前提醒");
        add("成本-单笔录入上限", "erp.cost.maxAmount", "200000.00", "2026-03-18 14:05:12", "单位：元");
        add("付款-大额审批阈值", "erp.payment.largeAmount", "100000.00", "2026-04-01 10:20:00", "单位：元");
        add("付款-默认付款方式", "erp.payment.defaultMethod", "bank_transfer", "2026-04-01 10:22:31");
        add("发票-默认税率", "erp.invoice.taxRate", "0.13", "2026-05-09 16:40:00");
        add("发票-开票申请有效天数", "erp.invoice.validDays", "30", "2026-05-20 11:00:00");
        add("库存-安全库存提醒", "erp.stock.safeWarning", "true", "2026-06-03 09:30:00");
        add("库存-出库需审批", "erp.stock.issueApproval", "true", "2026-06-18 15:12:09");
        add("物料-单价保留小数位", "erp.material.priceScale", "2", "2026-07-07 10:05:00");
        add("工人-考勤打卡半径", "erp.worker.radiusMeters", "500", "2026-08-11 08:50:00", "单位：米");
        add("工人-加班倍率", "erp.worker.overtimeRate", "1.5", "2026-09-01 09:00:00");
        add("报表-默认导出页数", "erp.report.pageSize", "500", "2026-09-26 17:45:10");
        add("结算-质保金比例", "erp.settlement.retentionRate", "0.05", "2026-10-15 13:20:00");
        add("看板-日历显示周末", "erp.dashboard.showWeekend", "false", "2026-11-02 09:10:00");
        add("消息-预警推送时间", "erp.warning.pushTime", "09:00", "2026-12-01 08:00:00");
    }
    seed.nextId = id;
}

SystemConfigRoutesSeed demoParameters(bool av)
{
    SystemConfigRoutesSeed seed;
    // Set before the two helpers, which both number from it. The ranges differ so that an id shows
    // which tenant it belongs to.
    seed.nextId = av ? 2001 : 1001;
    addBuiltInParameters(seed);
    addTenantParameters(seed, av);
    // Replaces the 1025 or 2025 the helpers leave behind. The next id is then far from the seeded
    // ones, which end at 1024 and 2024.
    seed.nextId = av ? 2901 : 1901;
    return seed;
}

// The parameter settings of both tenants under 系统管理, each answered from the tenant that signed in:
// the list filters and pages as the service does, saves and deletes are kept, built-in parameters
// cannot be deleted.
const DemoRouteRegistration systemConfigRoutesRegistration("system_config", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(seed.routers, "/system", "系统管理",
                           OrderedJson::array({demoMenu("config", "参数设置", "system/config/index")}));
    });
    // The parameters do not depend on what other modules add, so both states can be filled right
    // here at registration.
    auto factory = std::make_shared<SystemConfigRouteState>(demoParameters(false));
    auto av = std::make_shared<SystemConfigRouteState>(demoParameters(true));
    // The captcha switch is read at each sign-in, as the service reads its parameter; a value that
    // reads "false" (or is blank) turns the captcha off, a missing parameter leaves it on.
    context.shared->captchaEnabled = [factory, av](bool isAv) {
        // Goes through the tenant's current records on each call, so a saved change counts from
        // the next sign-in. The first record with the key decides.
        for (const OrderedJson &record : (isAv ? av : factory)->records()) {
            if (record.value("configKey", std::string()) == "sys.account.captchaEnabled") {
                std::string value = record.value("configValue", std::string());
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which the bytes of Chinese text can be where char is signed.
                std::transform(value.begin(), value.end(), value.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                // Only these four words turn the captcha on, in any case: "TRUE" is lowered and
                // matches, while "0", an empty value or a word with a space around it turns it
                // off.
                return value == "true" || value == "1" || value == "yes" || value == "on";
            }
        }
        return true;
    };
    // Shared so that the picker below can keep it after registration ends. The picker asks it
    // about each request, so the answer follows the token and not the route.
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installSystemConfigRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
});

} // namespace
