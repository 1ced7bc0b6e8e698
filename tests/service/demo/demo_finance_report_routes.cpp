#include "demo_people.h"
#include "demo_routes.h"

#include "service/finance_detail_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

struct DemoBonus
{
    const char *id;
    const char *person;
    long long projectId;
    const char *settlementDate;
    const char *amount;
    // Empty while no payment application paid it.
    const char *paymentApplyId;
    bool paid;
    const char *remark;
};

// A bonus item of a settled project, its project's snapshot as the demo's projects name it, its user
// by id so that the user reads it among their own.
OrderedJson demoBonus(bool av, const DemoBonus &bonus)
{
    const DemoPerson &person = demoPeople(av).named(bonus.person);
    const long long first = av ? 2001 : 1001;
    const OrderedJson project = demoProject(static_cast<std::size_t>(bonus.projectId - first), av);
    return {{"bonusItemId", bonus.id},
            {"userId", std::to_string(person.userId)},
            {"userName", person.nickName},
            {"projectId", RouteFields::textOf(project["projectId"])},
            {"projectNameSnapshot", project["projectName"]},
            {"clientNameSnapshot", project["clientName"]},
            {"clientPrincipalSnapshot", project["clientPrincipal"]},
            {"projectManagerNameSnapshot", project["projectManagerName"]},
            {"settlementDate", bonus.settlementDate},
            {"bonusAmount", bonus.amount},
            {"remark", *bonus.remark ? OrderedJson(bonus.remark) : OrderedJson()},
            {"paymentStatus", bonus.paid ? "paid" : "unpaid"},
            {"paymentApplyId", *bonus.paymentApplyId ? OrderedJson(bonus.paymentApplyId) : OrderedJson()}};
}

// The factory tenant's bonuses: the demo user's over the year, two of them paid by the finished
// payment 6951 (with 王芳's), the rest unpaid; and 张伟's.
std::vector<OrderedJson> factoryBonuses()
{
    const std::vector<DemoBonus> bonuses = {
        {"960001", "演示管理员", 1001, "2026-02-28", "1200.00", "6951", true, "一季度项目奖励"},
        {"960002", "演示管理员", 1002, "2026-03-31", "860.50", "6951", true, ""},
        {"960003", "王芳", 1002, "2026-03-31", "640.00", "6951", true, ""},
        {"960004", "演示管理员", 1003, "2026-05-31", "1500.00", "", false, "含现场协调奖励"},
        {"960005", "演示管理员", 1004, "2026-06-30", "320.25", "", false, ""},
        {"960006", "张伟", 1004, "2026-06-30", "980.00", "", false, ""},
        {"960007", "演示管理员", 1001, "2026-08-31", "2000.00", "", false, ""},
        {"960008", "演示管理员", 1005, "2026-09-30", "455.75", "", false, ""},
        {"960009", "演示管理员", 1002, "2026-10-31", "1180.00", "", false, "项目提前交付"},
        {"960010", "演示管理员", 1006, "2026-11-30", "760.00", "", false, ""},
        {"960011", "演示管理员", 1003, "2026-12-15", "99.99", "", false, ""},
        {"960012", "演示管理员", 1007, "2026-12-18", "1420.00", "", false, ""},
        {"960013", "演示管理员", 1001, "2025-12-31", "600.00", "", false, "上年度结算"},
    };
    std::vector<OrderedJson> rows;
    for (const DemoBonus &bonus : bonuses) {
        rows.push_back(demoBonus(false, bonus));
    }
    return rows;
}

// The av tenant's bonuses: the payment 8901 in approval (the demo user's, 周敏's and 吴静's of
// November), the finished payment 8902 and unpaid ones.
std::vector<OrderedJson> avBonuses()
{
    const std::vector<DemoBonus> bonuses = {
        {"970001", "演示管理员", 2001, "2026-04-30", "2300.00", "8902", true, "二季度项目奖励"},
        {"970002", "周敏", 2001, "2026-04-30", "900.00", "8902", true, ""},
        {"970003", "演示管理员", 2002, "2026-07-31", "1250.50", "", false, ""},
        {"970004", "演示管理员", 2004, "2026-09-30", "680.00", "", false, "含设备调试奖励"},
        {"970005", "演示管理员", 2003, "2026-11-30", "1800.00", "8901", false, ""},
        {"970006", "周敏", 2001, "2026-11-30", "3000.00", "8901", false, ""},
        {"970007", "吴静", 2002, "2026-11-30", "2400.00", "8901", false, "含项目奖励"},
        {"970008", "演示管理员", 2005, "2026-12-12", "540.00", "", false, ""},
    };
    std::vector<OrderedJson> rows;
    for (const DemoBonus &bonus : bonuses) {
        rows.push_back(demoBonus(true, bonus));
    }
    return rows;
}

// A batch payment of performance bonuses as its approval reads it: the items of `bonuses` it paid.
OrderedJson demoPerformancePayment(bool av, const std::string &id, const std::string &billNo,
                                   const std::string &businessName, const std::vector<OrderedJson> &bonuses,
                                   const std::string &createTime)
{
    RouteFields::ExactAmountSum total;
    OrderedJson details = OrderedJson::array();
    std::string payees;
    std::string projects;
    for (const OrderedJson &bonus : bonuses) {
        if (RouteFields::fieldText(bonus, "paymentApplyId") != id) {
            continue;
        }
        total.add(bonus["bonusAmount"]);
        const std::string name = RouteFields::fieldText(bonus, "userName");
        const std::string project = RouteFields::fieldText(bonus, "projectNameSnapshot");
        payees += (payees.empty() ? "" : "、") + name;
        if (!RouteFields::contains(projects, project)) {
            projects += (projects.empty() ? "" : "、") + project;
        }
        details.push_back({{"userName", name},
                           {"projectNameSnapshot", project},
                           {"amount", bonus["bonusAmount"]},
                           {"businessDate", bonus["settlementDate"]}});
    }
    return {{"paymentApplyId", id},
            {"billNo", billNo},
            {"businessType", "performance"},
            {"businessName", businessName},
            {"payeeNames", payees},
            {"projectNames", projects},
            {"totalAmount", total.text()},
            {"itemCount", details.size()},
            {"status", "submitted"},
            {"approveStatus", av ? "pending" : "approving"},
            {"remark", nullptr},
            {"createTime", createTime},
            {"detailList", details}};
}

// The signed-in users' own bonuses (the personal performance page) among the colleagues' bonuses of
// the finance details, in the same store; the menu "个人绩效" of both tenants. A payment's approval that
// ends pays its bonuses. Runs after the finance details, whose store it fills.
const DemoRouteRegistration financeReportRoutesRegistration("finance_reports", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        // One menu for both tenants; the av tenant's names the av page.
        seed.avComponents["erp/project/performance/index"] = "av/project/performance/index";
        addDemoMenuEntries(
            seed.routers, "/project", "项目",
            OrderedJson::array({demoMenu("performance", "个人绩效", "erp/project/performance/index")}));
    });
    const std::shared_ptr<FinanceDetailRouteState> store = context.shared->financeDetails;
    if (!store) {
        return;
    }
    store->change([](FinanceDetailRoutesSeed &seed) {
        for (const bool av : {false, true}) {
            std::vector<OrderedJson> &items = (av ? seed.av : seed.factory).bonusItems;
            for (OrderedJson &bonus : av ? avBonuses() : factoryBonuses()) {
                items.push_back(std::move(bonus));
            }
        }
    });
    const std::weak_ptr<FinanceDetailRouteState> kept = store;
    context.shared->recordSettlers["worker_performance_payment"] =
        [kept](bool av, const std::string &paymentId,
               const std::string &approveStatus) -> std::optional<std::string> {
        const auto held = kept.lock();
        if (!held || approveStatus != "approved") {
            return std::nullopt;
        }
        held->change([&](FinanceDetailRoutesSeed &stored) {
            for (OrderedJson &bonus : (av ? stored.av : stored.factory).bonusItems) {
                if (RouteFields::fieldText(bonus, "paymentApplyId") == paymentId) {
                    bonus["paymentStatus"] = "paid";
                }
            }
        });
        return std::nullopt;
    };
});

} // namespace

void addDemoPerformancePayments(WorkflowSeed &seed, bool av)
{
    const std::vector<OrderedJson> bonuses = av ? avBonuses() : factoryBonuses();
    WorkflowFlow flow;
    flow.businessId = av ? "8902" : "6951";
    flow.instanceId = std::string(av ? "28610000000" : "186100000000000") + flow.businessId;
    flow.taskId = std::string(av ? "28611000000" : "186110000000000") + flow.businessId;
    flow.flowCode = av ? "av_performance_payment" : "erp_worker_performance_payment";
    flow.type = "worker_performance_payment";
    flow.flowName = "绩效付款审批";
    flow.nodeName = "财务审批";
    flow.applicantId = av ? "13" : "4";
    flow.applicantName = av ? "黄涛" : "王芳";
    flow.createTime = av ? "2026-05-06 10:00:00" : "2026-04-08 10:00:00";
    flow.updateTime = av ? "2026-05-07 15:20:00" : "2026-04-09 16:00:00";
    const std::string name = av ? "2026年二季度项目绩效" : "2026年一季度项目绩效";
    OrderedJson record = demoPerformancePayment(av, flow.businessId, av ? "AVPL202605-0001" : "PL202604-0001",
                                                name, bonuses, flow.createTime);
    flow.card = workflowCard(
        "绩效批量付款-" + name, flow.applicantName, flow.createTime, "绩效付款", flow.flowCode,
        {{"业务名称", name}, {"人员摘要", record["payeeNames"]}, {"合计金额", record["totalAmount"]}});
    flow.done = true;
    addWorkflowFlow(seed, flow);
    record["approveStatus"] = "approved";
    record["paymentStatus"] = "paid";
    seed.records[std::string(av ? "/av" : "/erp") + "/finance/batch-payment/" + flow.businessId] = record;
}
