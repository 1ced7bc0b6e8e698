#include "demo_people.h"
#include "demo_project_costs.h"
#include "demo_routes.h"

#include "service/base_data_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/settlement_routes.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

void addFeature(nlohmann::ordered_json &features, const char *code)
{
    if (std::find(features.begin(), features.end(), code) == features.end()) {
        features.push_back(code);
    }
}

// The ratio page's records the settlement form offers: bonus ratios by their name, allocated-expense
// rates by their code, a disabled one of each that the form leaves out.
std::vector<OrderedJson> demoSettlementRatios(bool av)
{
    const long long base = av ? 9600 : 9500;
    return {ratioRecord(base + 1, "PROJECT_BONUS_STANDARD", "项目奖金比例", 0.05, "enabled", "常规项目"),
            ratioRecord(base + 2, "PROJECT_BONUS_KEY", "项目奖金比例", 0.08, "enabled", "重点项目"),
            ratioRecord(base + 3, "PROJECT_BONUS_OLD", "项目奖金比例", 0.1, "disabled", "已停用"),
            ratioRecord(base + 4, "ALLOCATED_EXPENSE_RATE", "待摊费用比例", 0.03, "enabled", "管理费用分摊"),
            ratioRecord(base + 5, "ALLOCATED_EXPENSE_RATE", "待摊费用比例（高）", 0.05, "enabled", {}),
            ratioRecord(base + 6, "ALLOCATED_EXPENSE_RATE", "待摊费用比例（旧）", 0.04, "disabled", {})};
}

// Each project's figures to settle and the lines of its cost detail, reckoned as the service does
// from the tenant's approved records of the project (用工核算, 出库, 项目付款, 报销申请, 成本录入), each
// record one line.
void reckonFromTheTenantsRecords(const DemoProjectCosts &costs, SettlementRoutesSeed &seed)
{
    for (OrderedJson &project : seed.projects) {
        const std::string id = RouteFields::fieldText(project, "projectId");
        auto &lines = seed.costDetails[id];
        lines.clear();
        for (const auto &[costType, key] : demoProjectCostFigures()) {
            project[key] = costs.figure(id, costType);
        }
        const auto found = costs.lines.find(id);
        if (found != costs.lines.end()) {
            lines = found->second;
        }
    }
}

// The people a stored settlement's bonus goes to, each once and enabled: the project's manager, the
// demo user and two colleagues taken by turn.
std::vector<const DemoPerson *> bonusPeople(const DemoTenantPeople &people, const std::string &manager,
                                            std::size_t turn)
{
    std::vector<const DemoPerson *> chosen;
    const auto add = [&chosen](const DemoPerson &person) {
        if (person.status == "0" && std::find(chosen.begin(), chosen.end(), &person) == chosen.end()) {
            chosen.push_back(&person);
        }
    };
    for (const DemoPerson &person : people.people) {
        if (person.nickName == manager) {
            add(person);
        }
    }
    add(people.signedIn());
    std::vector<const DemoPerson *> others;
    for (const DemoPerson &person : people.people) {
        if (person.status == "0" && std::find(chosen.begin(), chosen.end(), &person) == chosen.end()) {
            others.push_back(&person);
        }
    }
    for (std::size_t index = 0; index < others.size() && chosen.size() < 4; ++index) {
        chosen.push_back(others[(turn + index) % others.size()]);
    }
    return chosen;
}

// A stored settlement's bonus split as the form makes it: its bonus rate of the profit, rounded to the
// cent, when there is a profit, over the people by 40, 30 and 20 per cent and the rest; none without a
// profit.
void splitTheBonus(const DemoTenantPeople &people, std::size_t turn, OrderedJson &settlement)
{
    long long cost = 0;
    for (const char *key : {"laborCost", "materialCost", "paymentAmount", "reimbursementAmount", "otherCost",
                            "costEntryAmount", "allocatedCost"}) {
        cost += RouteFields::centsOf(RouteFields::fieldText(settlement, key));
    }
    const long long profit =
        RouteFields::centsOf(RouteFields::fieldText(settlement, "finalReceivableAmount")) - cost;
    // The ratio in hundredths (0.05 is 5).
    const long long rate = RouteFields::centsOf(RouteFields::fieldText(settlement, "bonusRate"));
    OrderedJson lines = OrderedJson::array();
    const long long bonus = profit > 0 ? (profit * rate + 50) / 100 : 0;
    const std::vector<const DemoPerson *> chosen =
        bonus > 0
            ? bonusPeople(people, RouteFields::fieldText(settlement, "projectManagerNameSnapshot"), turn)
            : std::vector<const DemoPerson *>();
    static const long long shares[] = {40, 30, 20};
    long long left = bonus;
    for (std::size_t index = 0; index < chosen.size(); ++index) {
        const DemoPerson &person = *chosen[index];
        const long long amount = index + 1 == chosen.size() ? left : bonus * shares[index] / 100;
        left -= amount;
        lines.push_back({{"bonusItemId", RouteFields::fieldText(settlement, "settlementId") + "0" +
                                             std::to_string(index + 1)},
                         {"deptId", std::to_string(person.deptId)},
                         {"deptName", people.departmentName(person.deptId)},
                         {"userId", std::to_string(person.userId)},
                         {"userName", person.nickName},
                         {"bonusAmount", RouteFields::centsText(amount)}});
    }
    settlement["bonusItems"] = std::move(lines);
}

// The settlements stored when the demo starts carry what their projects are to receive and the
// figures the projects' records give, as the service took them when they were made (so the profit
// their bonus came from stays put); the allocated expenses stay the standard rate (3 %) of the
// receivable, and the bonus is split among the tenant's people.
void alignStoredSettlements(bool av, const DemoProjectCosts &costs, const std::vector<OrderedJson> &projects,
                            SettlementRoutesSeed &seed)
{
    std::size_t turn = 0;
    for (OrderedJson &settlement : seed.settlements) {
        const std::string id = RouteFields::fieldText(settlement, "projectId");
        for (const char *costType : {"labor", "material"}) {
            const std::string key = std::string(costType) == "labor" ? "laborCost" : "materialCost";
            if (settlement.contains(key)) {
                settlement[key] = costs.figure(id, costType);
            }
        }
        for (const OrderedJson &project : projects) {
            if (RouteFields::fieldText(project, "projectId") != id) {
                continue;
            }
            const std::string receivable = RouteFields::fieldText(project, "finalReceivableAmount");
            settlement["finalReceivableAmount"] = receivable;
            if (settlement.contains("allocatedCost")) {
                settlement["allocatedCost"] =
                    RouteFields::centsText((RouteFields::centsOf(receivable) * 3 + 50) / 100);
            }
        }
        for (const auto &[costType, key] : demoProjectCostFigures()) {
            if (!settlement.contains(key)) {
                settlement[key] = costs.figure(id, costType);
            }
        }
        splitTheBonus(demoPeople(av), turn++, settlement);
    }
}

// The approval a settlement goes into, waiting at the general manager.
WorkflowFlow settlementFlow(bool av, const OrderedJson &settlement)
{
    WorkflowFlow flow;
    flow.businessId = RouteFields::fieldText(settlement, "settlementId");
    flow.flowCode = av ? "av_project_settlement" : "erp_project_settlement_add";
    flow.flowName = "项目结算审批";
    flow.businessKey = "project_settlement";
    flow.type = av ? flow.businessKey : "";
    flow.formPath = av ? "" : "/project-settlement/form";
    flow.nodeName = "总经理审批";
    flow.approverName = av ? "黄涛" : "陈杰";
    const std::string project = RouteFields::fieldText(settlement, "projectNameSnapshot");
    flow.card = workflowCard(
        "项目结算-" + project, "", "", "项目结算", flow.flowCode,
        {{"项目名称", project}, {"结算金额", settlement.value("finalReceivableAmount", OrderedJson())}});
    return flow;
}

// The settlements the store keeps in approval when the demo starts have their flows: the first waits
// for the demo user (made by a colleague), the second is the user's own, waiting at the general
// manager, so one can be approved or returned and the other withdrawn.
void addFlowsOfSettlementsInApproval(bool av, const std::vector<OrderedJson> &settlements,
                                     WorkflowSeed &approvals)
{
    const DemoTenantPeople &people = demoPeople(av);
    int added = 0;
    for (const OrderedJson &settlement : settlements) {
        const std::string status = RouteFields::fieldText(settlement, "approveStatus");
        if (added == 2 || (status != "pending" && status != "approving")) {
            continue;
        }
        WorkflowFlow flow = settlementFlow(av, settlement);
        flow.instanceId = (av ? "28610000000" : "186100000000000") + flow.businessId;
        flow.taskId = (av ? "28611000000" : "186110000000000") + flow.businessId;
        flow.createTime = RouteFields::fieldText(settlement, "createTime");
        if (added == 0) {
            const DemoPerson &colleague = people.named(av ? "吴静" : "张伟");
            flow.applicantId = std::to_string(colleague.userId);
            flow.applicantName = colleague.nickName;
            flow.approverName = people.signedIn().nickName;
            flow.wait = true;
        } else {
            flow.applicantId = std::to_string(people.signedIn().userId);
            flow.applicantName = people.signedIn().nickName;
            flow.mine = "waiting";
        }
        flow.card["initiatorName"] = flow.applicantName;
        flow.card["startTime"] = flow.createTime;
        addWorkflowFlow(approvals, flow);
        ++added;
    }
}

// A project whose settlement is approved is settled (已结算) in 项目立项, unless it is closed already.
void settleProjectsOfApprovedSettlements(const DemoShared &shared, bool av,
                                         const std::vector<OrderedJson> &settlements)
{
    if (!shared.projects) {
        return;
    }
    std::set<std::string> settled;
    for (const OrderedJson &settlement : settlements) {
        if (RouteFields::fieldText(settlement, "approveStatus") == "approved") {
            settled.insert(RouteFields::fieldText(settlement, "projectId"));
        }
    }
    shared.projects->change(av, [&settled](ProjectRoutesSeed &seed) {
        for (OrderedJson &project : seed.projects) {
            if (settled.count(RouteFields::fieldText(project, "projectId")) > 0 &&
                RouteFields::fieldText(project, "projectStatus") == "processing") {
                project["projectStatus"] = "settled";
            }
        }
    });
}

// The projects as their settlements leave them when the demo starts: a project with a settlement of
// any status was approved itself (the settlement form offers approved projects only); one whose
// settlement is approved is settled (closed ones stay closed), and no other reads settled or closed
// (the seeds' states cycled by position, so projects read 已结算 without any settlement, some of them
// never submitted).
void alignProjectsWithSettlements(const DemoShared &shared, bool av,
                                  const std::vector<OrderedJson> &settlements)
{
    if (!shared.projects) {
        return;
    }
    std::set<std::string> settling;
    std::set<std::string> settled;
    for (const OrderedJson &settlement : settlements) {
        const std::string project = RouteFields::fieldText(settlement, "projectId");
        settling.insert(project);
        if (RouteFields::fieldText(settlement, "approveStatus") == "approved") {
            settled.insert(project);
        }
    }
    shared.projects->change(av, [&](ProjectRoutesSeed &seed) {
        for (OrderedJson &project : seed.projects) {
            const std::string id = RouteFields::fieldText(project, "projectId");
            if (settling.count(id) > 0) {
                project["approveStatus"] = "approved";
            }
            const std::string state = RouteFields::fieldText(project, "projectStatus");
            if (settled.count(id) == 0) {
                project["projectStatus"] = "processing";
            } else if (state != "closed") {
                project["projectStatus"] = "settled";
            }
        }
    });
}

// Both tenants' settlement form: the tenant's projects as its project list keeps them (new ones
// included), with their figures and cost lines, the ratios of the ratio page and a returned
// settlement with its evidence files. The project selector is one for the cost entry form too, so
// both forms offer the projects the project list shows. The settlements the approvals show stay
// the approvals' records, read there unchanged; the users are the system routes'.
const DemoRouteRegistration settlementRoutesRegistration("settlements", [](DemoContext &context) {
    // The factory tenant has the whole suite with the bonus and allocated expenses; the av tenant
    // settles by hand, so its typed kinds take evidence files.
    context.tenant->change([](TenantSeed &seed) {
        addFeature(seed.factoryFeatures, "performance_bonus");
        addFeature(seed.factoryFeatures, "allocated_expense");
        addFeature(seed.avFeatures, "manual_settlement");
        // One menu for both tenants; the av tenant's names the av settlement page.
        seed.avComponents["erp/project/settlement"] = "av/project/settlement";
        addDemoMenuEntries(
            seed.routers, "/project", "项目",
            OrderedJson::array({demoMenu("settlement", "项目结算", "erp/project/settlement")}));
        addDemoMenuEntries(seed.routers, "/base", "基础设置",
                           OrderedJson::array({demoMenu("ratio", "比例参数", "erp/base/ratio/index")}));
    });
    context.shared->factoryBaseData->change([](BaseDataRoutesSeed &seed) {
        for (OrderedJson &ratio : demoSettlementRatios(false)) {
            seed.ratios.push_back(std::move(ratio));
        }
    });
    context.shared->avBaseData->change([](BaseDataRoutesSeed &seed) {
        for (OrderedJson &ratio : demoSettlementRatios(true)) {
            seed.ratios.push_back(std::move(ratio));
        }
    });
    const std::shared_ptr<const DemoShared> shared = context.shared;
    SettlementRoutesOptions options;
    options.prefix = context.prefix;
    options.installUsers = false;
    options.installReads = false;
    options.ratioSource = [shared](bool av, const ServiceRequest &request) {
        return (av ? shared->avBaseData : shared->factoryBaseData)->ratioOptions(request);
    };
    options.projectSource = [shared](bool av, SettlementRoutesSeed &seed) {
        if (shared->projects) {
            demoSettlementProjectsOver(shared->projects->projects(av), seed);
        }
        reckonFromTheTenantsRecords(demoProjectCosts(*shared, av), seed);
    };
    SettlementRoutesSeed factory = demoFactorySettlements();
    SettlementRoutesSeed av = demoAvSettlements();
    factory.refusesHeldRecords = true;
    av.refusesHeldRecords = true;
    if (shared->projects) {
        alignStoredSettlements(false, demoProjectCosts(*shared, false), shared->projects->projects(false),
                               factory);
        alignStoredSettlements(true, demoProjectCosts(*shared, true), shared->projects->projects(true), av);
    }
    const std::shared_ptr<SettlementRoutesState> settlements =
        installSettlementRoutes(context.service, std::move(factory), std::move(av), options);
    context.shared->settlements = settlements;
    // A settlement this module keeps is read here; any other (those of the approvals) from the
    // tenant's approvals as they hold it.
    for (const bool av : {false, true}) {
        const std::string base =
            context.prefix + (av ? "/av/project/settlement/" : "/erp/project/settlement/");
        const std::string prefix = context.prefix;
        context.service.on("GET", base + "*",
                           [settlements, shared, av, base, prefix](const ServiceRequest &request) {
                               const std::string id = request.path.substr(base.size());
                               if (settlements->settlement(av, id)) {
                                   return settlements->read(av, id);
                               }
                               const std::shared_ptr<WorkflowRoutesState> &workflow =
                                   av ? shared->avWorkflow : shared->factoryWorkflow;
                               if (!workflow) {
                                   return ServiceReply(ServiceBody::envelope(500, "项目结算不存在"));
                               }
                               return workflow->answer(request, request.path.substr(prefix.size()));
                           });
    }
    context.shared->recordKindsServedElsewhere.push_back("project/settlement/");
    // A new settlement goes into approval at once, unless its flow is suspended in 流程定义.
    for (const bool av : {false, true}) {
        installDemoCreateTelling(
            context.service, "POST",
            context.prefix + (av ? "/av/project/settlement/save" : "/erp/project/settlement"),
            [settlements, av](const ServiceRequest &request) { return settlements->create(av, request); },
            [settlements, av]() -> std::optional<OrderedJson> {
                const std::vector<OrderedJson> stored = settlements->seed(av).settlements;
                return stored.empty() ? std::nullopt : std::optional(stored.front());
            },
            "settlementId",
            [shared, av](const ServiceRequest &request, const OrderedJson &settlement) {
                shared->startFlow(av, settlementFlow(av, settlement), request);
            },
            [shared, av](const ServiceRequest &) { return shared->refusalToStart(av, "项目结算审批"); });
    }
    // A settlement's approval settles its record: approved, returned, or withdrawn to a draft (before,
    // the list and the detail kept the status it had when the approval began).
    const std::weak_ptr<SettlementRoutesState> kept = settlements;
    const DemoShared::RecordSettler settleRecord = demoListSettler(
        [kept](bool av, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = kept.lock()) {
                store->change(av, [&](SettlementRoutesSeed &stored) { edit(stored.settlements); });
            }
        },
        "settlementId", false);
    // An approved settlement settles its project too.
    const std::weak_ptr<const DemoShared> world = context.shared;
    context.shared->recordSettlers["project_settlement"] =
        demoSettlerThen(settleRecord, [kept, world](bool av, const std::string &ending) {
            const std::shared_ptr<SettlementRoutesState> store = kept.lock();
            const std::shared_ptr<const DemoShared> known = world.lock();
            if (ending == "approved" && store && known) {
                settleProjectsOfApprovedSettlements(*known, av, store->seed(av).settlements);
            }
        });
    for (const bool av : {false, true}) {
        alignProjectsWithSettlements(*context.shared, av, settlements->seed(av).settlements);
    }
    context.shared->approvalKinds["project_settlement"] = {"settlementId", "projectManagerNameSnapshot",
                                                           [kept](bool av) {
                                                               const auto store = kept.lock();
                                                               return store ? store->seed(av).settlements
                                                                            : std::vector<OrderedJson>();
                                                           },
                                                           &settlementFlow};
    context.shared->seededFlows.push_back([kept](bool av, WorkflowSeed &approvals) {
        if (const auto store = kept.lock()) {
            const std::vector<OrderedJson> settlements = store->seed(av).settlements;
            addFlowsOfSettlementsInApproval(av, settlements, approvals);
            // The av tenant's returned settlement waits for the user's resubmission, as the factory's
            // (addDemoReturnedSettlement) does.
            if (av && !settlements.empty() &&
                RouteFields::fieldText(settlements.front(), "approveStatus") == "rejected") {
                WorkflowFlow flow = settlementFlow(true, settlements.front());
                flow.instanceId = "28610000000" + flow.businessId;
                flow.taskId = "28611000000" + flow.businessId;
                flow.createTime = RouteFields::fieldText(settlements.front(), "createTime");
                flow.card["initiatorName"] = flow.applicantName;
                flow.card["startTime"] = flow.createTime;
                flow.mine = "back";
                addWorkflowFlow(approvals, flow);
            }
        }
    });
});

} // namespace

void addDemoReturnedSettlement(WorkflowSeed &seed)
{
    // The settlement the factory store keeps returned (demoFactorySettlements), on the eighth project.
    WorkflowFlow f;
    f.businessId = "7302";
    f.instanceId = "1861000000000007302";
    f.taskId = "1861100000000007302";
    f.flowCode = "erp_project_settlement_add";
    f.flowName = "项目结算审批";
    f.businessKey = "project_settlement";
    f.formPath = "/project-settlement/form";
    f.nodeName = "总经理审批";
    f.approverName = "陈杰";
    f.createTime = "2026-12-05 16:20:00";
    f.updateTime = "2026-12-06 09:15:00";
    f.card =
        workflowCard("项目结算-青浦会展中心幕墙", "演示管理员", f.createTime, "项目结算", f.flowCode,
                     {{"项目名称", "青浦会展中心幕墙"},
                      {"结算金额", RouteFields::fieldText(demoProject(7, false), "finalReceivableAmount")}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
}
