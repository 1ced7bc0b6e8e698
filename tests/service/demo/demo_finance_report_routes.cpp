#include "demo_routes.h"

#include "service/finance_detail_routes.h"
#include "service/route_fields.h"
#include "service/settlement_routes.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The bonus items of a tenant as the finance details list them: the bonus lines of its approved
// settlements (a settlement's 奖金分配), the newest settlement first, each with the settlement's day
// and project snapshot and the person's id, so that each user reads their own among them; unpaid
// until a batch payment takes them.
std::vector<OrderedJson> demoSettlementBonuses(const DemoShared &shared, bool av)
{
    if (!shared.settlements) {
        return {};
    }
    std::vector<OrderedJson> approved;
    for (const OrderedJson &settlement : shared.settlements->seed(av).settlements) {
        if (RouteFields::fieldText(settlement, "approveStatus") == "approved") {
            approved.push_back(settlement);
        }
    }
    std::stable_sort(approved.begin(), approved.end(), [](const OrderedJson &a, const OrderedJson &b) {
        return RouteFields::fieldText(a, "settlementDate") > RouteFields::fieldText(b, "settlementDate");
    });
    std::vector<OrderedJson> items;
    for (const OrderedJson &settlement : approved) {
        const OrderedJson lines = settlement.value("bonusItems", OrderedJson::array());
        if (!lines.is_array()) {
            continue;
        }
        for (const OrderedJson &line : lines) {
            if (!line.is_object() || RouteFields::fieldText(line, "bonusItemId").empty()) {
                continue;
            }
            OrderedJson item = {{"bonusItemId", RouteFields::fieldText(line, "bonusItemId")},
                                {"settlementId", RouteFields::fieldText(settlement, "settlementId")},
                                {"userId", RouteFields::fieldText(line, "userId")},
                                {"userName", line.value("userName", OrderedJson())},
                                {"deptName", line.value("deptName", OrderedJson())},
                                {"settlementDate", settlement.value("settlementDate", OrderedJson())},
                                {"projectId", RouteFields::fieldText(settlement, "projectId")}};
            for (const char *key : {"projectNameSnapshot", "clientNameSnapshot", "clientPrincipalSnapshot",
                                    "projectManagerNameSnapshot"}) {
                item[key] = settlement.value(key, OrderedJson());
            }
            RouteFields::ExactAmountSum amount;
            amount.add(line.value("bonusAmount", OrderedJson()));
            item["bonusAmount"] = amount.text();
            item["remark"] = nullptr;
            item["paymentStatus"] = "unpaid";
            item["paymentApplyId"] = nullptr;
            items.push_back(std::move(item));
        }
    }
    return items;
}

// A batch payment of bonuses the demo starts with, and the settlements whose lines it took.
struct DemoBonusPayment
{
    const char *paymentApplyId;
    std::vector<std::string> settlementIds;
    // Finished (the lines paid) or still in approval.
    bool paid;
};

// Factory: 6951 (finished) paid the split of the settlement of 9 March; av: 8902 (finished) that of 9
// March, 8901 (in approval) that of 14 August. The other approved settlements' lines are unpaid.
std::vector<DemoBonusPayment> demoBonusPayments(bool av)
{
    if (av) {
        return {{"8902", {"8622"}, true}, {"8901", {"8625"}, false}};
    }
    return {{"6951", {"7313"}, true}};
}

// The payment's record tells the lines it took: their people, projects, total and detail list.
void tellPaidBonuses(OrderedJson &record, const std::string &paymentId,
                     const std::vector<OrderedJson> &bonuses)
{
    RouteFields::ExactAmountSum total;
    OrderedJson details = OrderedJson::array();
    std::string payees;
    std::string projects;
    for (const OrderedJson &bonus : bonuses) {
        if (RouteFields::fieldText(bonus, "paymentApplyId") != paymentId) {
            continue;
        }
        total.add(bonus["bonusAmount"]);
        const std::string name = RouteFields::fieldText(bonus, "userName");
        const std::string project = RouteFields::fieldText(bonus, "projectNameSnapshot");
        if (!RouteFields::contains(payees, name)) {
            payees += (payees.empty() ? "" : "、") + name;
        }
        if (!RouteFields::contains(projects, project)) {
            projects += (projects.empty() ? "" : "、") + project;
        }
        details.push_back({{"userName", name},
                           {"projectNameSnapshot", project},
                           {"amount", bonus["bonusAmount"]},
                           {"businessDate", RouteFields::fieldText(bonus, "settlementDate").substr(0, 10)}});
    }
    record["payeeNames"] = payees;
    record["projectNames"] = projects;
    record["totalAmount"] = total.text();
    record["itemCount"] = details.size();
    record["detailList"] = std::move(details);
}

// The payment's cards in the task lists tell its record's people and total.
void tellPaymentCards(const std::string &paymentId, const OrderedJson &record, WorkflowSeed &approvals)
{
    const auto tell = [&](OrderedJson &row) {
        if (RouteFields::fieldText(row, "businessId") != paymentId || !row.contains("approvalCard") ||
            !row["approvalCard"].contains("fields")) {
            return;
        }
        for (OrderedJson &field : row["approvalCard"]["fields"]) {
            const std::string label = RouteFields::fieldText(field, "label");
            if (label == "人员摘要") {
                field["value"] = record["payeeNames"];
            } else if (label == "合计金额") {
                field["value"] = record["totalAmount"];
            }
        }
    };
    for (std::vector<OrderedJson> *rows :
         {&approvals.wait, &approvals.done, &approvals.copy, &approvals.mine}) {
        std::for_each(rows->begin(), rows->end(), tell);
    }
    for (auto &[task, detail] : approvals.taskDetails) {
        tell(detail);
    }
}

// The bonuses the tenant's payments took are bound to them (paid when the payment finished), and the
// payments' records and cards tell those bonuses.
void payDemoBonuses(FinanceDetailRouteState &store, bool av, WorkflowSeed &approvals)
{
    std::vector<OrderedJson> bonuses = av ? store.seed().av.bonusItems : store.seed().factory.bonusItems;
    for (const DemoBonusPayment &payment : demoBonusPayments(av)) {
        for (OrderedJson &bonus : bonuses) {
            const std::string settlement = RouteFields::fieldText(bonus, "settlementId");
            if (std::find(payment.settlementIds.begin(), payment.settlementIds.end(), settlement) !=
                payment.settlementIds.end()) {
                bonus["paymentApplyId"] = payment.paymentApplyId;
                bonus["paymentStatus"] = payment.paid ? "paid" : "unpaid";
            }
        }
        const auto found = approvals.records.find(std::string(av ? "/av" : "/erp") +
                                                  "/finance/batch-payment/" + payment.paymentApplyId);
        if (found != approvals.records.end()) {
            tellPaidBonuses(found->second, payment.paymentApplyId, bonuses);
            tellPaymentCards(payment.paymentApplyId, found->second, approvals);
        }
    }
    store.change(
        [&](FinanceDetailRoutesSeed &stored) { (av ? stored.av : stored.factory).bonusItems = bonuses; });
}

// The bonuses of the finance details (绩效明细) and of each user's own (个人绩效, the menu of both
// tenants) are the bonus lines of the tenant's approved settlements, read from the settlements at each
// request, so a settlement approved later brings its lines. A payment's approval that ends pays its
// bonuses.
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
    const std::weak_ptr<const DemoShared> world = context.shared;
    store->setBonusSource([world](bool av) {
        const std::shared_ptr<const DemoShared> shared = world.lock();
        return shared ? demoSettlementBonuses(*shared, av) : std::vector<OrderedJson>();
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
    context.shared->seededFlows.push_back([kept](bool av, WorkflowSeed &approvals) {
        if (const auto held = kept.lock()) {
            payDemoBonuses(*held, av, approvals);
        }
    });
    // A payment application is read from the approvals; a bonus line no application took yet, asked
    // for by its own id (个人绩效's approval of an unpaid bonus), is answered as that line alone,
    // unpaid and not applied for, so the approval section shows no approval rather than a failure.
    context.shared->recordKindsServedElsewhere.push_back("finance/batch-payment/");
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    for (const std::string domain : {"/erp", "/av"}) {
        const std::string path = context.prefix + domain + "/finance/batch-payment/";
        context.service.on(
            "GET", path + "*",
            [world, kept, tokens, path,
             prefix = context.prefix](const ServiceRequest &request) -> ServiceReply {
                const std::shared_ptr<const DemoShared> shared = world.lock();
                if (!shared) {
                    return ServiceBody::envelope(500, "数据不存在");
                }
                const bool av = tokens->isAv(request);
                const std::shared_ptr<WorkflowRoutesState> workflow =
                    av ? shared->avWorkflow : shared->factoryWorkflow;
                const ServiceReply reply = workflow
                                               ? workflow->answer(request, request.path.substr(prefix.size()))
                                               : ServiceReply(ServiceBody::envelope(500, "数据不存在"));
                const OrderedJson body = OrderedJson::parse(reply.body, nullptr, false);
                if (body.is_object() && RouteFields::fieldText(body, "code") == "200") {
                    return reply;
                }
                const std::string id = request.path.substr(path.size());
                const auto held = kept.lock();
                for (const OrderedJson &bonus :
                     held ? (av ? held->seed().av.bonusItems : held->seed().factory.bonusItems)
                          : std::vector<OrderedJson>()) {
                    if (RouteFields::fieldText(bonus, "bonusItemId") != id ||
                        !RouteFields::fieldText(bonus, "paymentApplyId").empty()) {
                        continue;
                    }
                    OrderedJson record = {
                        {"paymentApplyId", id},       {"billNo", nullptr}, {"businessType", "performance"},
                        {"businessName", "绩效付款"}, {"status", nullptr}, {"approveStatus", nullptr},
                        {"paymentStatus", "unpaid"},  {"remark", nullptr}, {"createTime", nullptr}};
                    OrderedJson one = OrderedJson::object();
                    one["paymentApplyId"] = id;
                    one["bonusAmount"] = bonus["bonusAmount"];
                    one["userName"] = bonus["userName"];
                    one["projectNameSnapshot"] = bonus["projectNameSnapshot"];
                    one["settlementDate"] = bonus["settlementDate"];
                    tellPaidBonuses(record, id, {one});
                    return ServiceBody::ok(record);
                }
                return reply;
            });
    }
});

} // namespace

void addDemoPerformancePayments(WorkflowSeed &seed, bool av)
{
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
    // Its people, total and lines are told once the settlements' bonuses are known (payDemoBonuses).
    OrderedJson record = {{"paymentApplyId", flow.businessId},
                          {"billNo", av ? "AVPL202605-0001" : "PL202604-0001"},
                          {"businessType", "performance"},
                          {"businessName", name},
                          {"payeeNames", ""},
                          {"projectNames", ""},
                          {"totalAmount", "0.00"},
                          {"itemCount", 0},
                          {"status", "submitted"},
                          {"approveStatus", "approved"},
                          {"paymentStatus", "paid"},
                          {"remark", nullptr},
                          {"createTime", flow.createTime},
                          {"detailList", OrderedJson::array()}};
    flow.card = workflowCard("绩效批量付款-" + name, flow.applicantName, flow.createTime, "绩效付款",
                             flow.flowCode, {{"业务名称", name}, {"人员摘要", ""}, {"合计金额", "0.00"}});
    flow.done = true;
    addWorkflowFlow(seed, flow);
    seed.records[std::string(av ? "/av" : "/erp") + "/finance/batch-payment/" + flow.businessId] = record;
}
