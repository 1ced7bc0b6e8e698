#include "demo_people.h"
#include "demo_routes.h"

#include "service/labor_report_routes.h"
#include "service/labor_rule_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;
using namespace RouteFields;

// The factory report the demo approvals return to its applicant, and the tasks of its flow.
const char *const returnedReportId = "6802";
const char *const returnedReportInstanceId = "1861000000000006802";
const char *const returnedReportTaskId = "1861100000000006802";

// The labour dictionaries of both tenants: the approvals' own codes and a few more.
void addLaborDictionaries(TenantSeed &seed)
{
    seed.dictionaries["erp_report_scene_type"] = OrderedJson::array(
        {demoDictEntry("工人打卡", "worker_clock", 1), demoDictEntry("班组报工", "team_report", 2),
         demoDictEntry("临时派工", "temporary_dispatch", 3),
         demoDictEntry("工厂生产", "factory_production", 4), demoDictEntry("现场安装", "site_install", 5)});
    seed.dictionaries["erp_price_work_type"] =
        OrderedJson::array({demoDictEntry("焊工", "welder", 1), demoDictEntry("安装工", "fitter", 2),
                            demoDictEntry("调试工程师", "tuner", 3), demoDictEntry("电工", "electrician", 4),
                            demoDictEntry("木工", "carpenter", 5), demoDictEntry("油漆工", "painter", 6)});
    seed.dictionaries["erp_employment_type"] =
        OrderedJson::array({demoDictEntry("点工", "daily", 1), demoDictEntry("包工", "contract", 2),
                            demoDictEntry("月结", "monthly", 3)});
    seed.dictionaries["erp_skill_level"] =
        OrderedJson::array({demoDictEntry("初级", "junior", 1), demoDictEntry("中级", "middle", 2),
                            demoDictEntry("高级", "senior", 3)});
}

// One person's line as the form sends it; the service adds its hours and amount.
struct DemoLaborLine
{
    std::string itemId;
    std::string userName;
    std::string workType;
    std::string employmentType;
    std::string skillLevel;
    std::string shifts;
    std::string hours;
    std::string price;
    std::string remark;
};

// What a stored report names besides its lines.
struct DemoLaborReport
{
    std::string id;
    std::string billNo;
    // Of the tenant's demo projects.
    OrderedJson project;
    std::string reportDate;
    std::string sceneType;
    std::string status;
    std::string approveStatus;
    std::string createBy;
    std::string createByName;
    std::string createTime;
    std::string remark;
    std::vector<DemoLaborLine> lines;
    // The av tenant's reports carry the rule they were worked out with.
    bool ruleSnapshot = false;
};

// A decimal text as the floating-point JSON number the form sends, read without the process's locale.
OrderedJson numberOfText(const std::string &text)
{
    return OrderedJson(OrderedJson::parse(text).get<double>());
}

// The overtime shifts and price of a line as JSON numbers, as the form sends them: the hours in
// hundredths over 360-minute shifts, rounded half away from zero.
OrderedJson overtimeShiftsOf(const std::string &hours)
{
    const long long hundredths = centsOf(hours);
    return numberOfText(centsText((hundredths * 60 * 2 + 360) / 720));
}

OrderedJson storedLaborReport(const DemoLaborReport &r)
{
    const OrderedJson &project = r.project;
    OrderedJson report;
    report["reportId"] = r.id;
    if (r.ruleSnapshot) {
        report["calculationRuleId"] = "3";
        report["calculationRuleVersion"] = 2;
        report["normalShiftMinutes"] = 480;
        report["overtimeShiftMinutes"] = 360;
    }
    report["billNo"] = r.billNo;
    report["projectId"] = fieldText(project, "projectId");
    report["reportDate"] = r.reportDate + " 00:00:00";
    report["sceneType"] = r.sceneType;
    report["remark"] = r.remark.empty() ? OrderedJson() : OrderedJson(r.remark);
    OrderedJson items = OrderedJson::array();
    for (const DemoLaborLine &line : r.lines) {
        items.push_back({{"itemId", line.itemId},
                         {"userId", ""},
                         {"userName", line.userName},
                         {"workType", line.workType},
                         {"employmentType", line.employmentType},
                         {"skillLevel", line.skillLevel},
                         {"normalShiftCount", line.shifts},
                         {"normalUnitPrice", line.price},
                         {"overtimeHours", line.hours},
                         {"overtimeShiftCount", overtimeShiftsOf(line.hours)},
                         {"overtimeUnitPrice", numberOfText(line.price)},
                         {"remark", line.remark.empty() ? OrderedJson() : OrderedJson(line.remark)}});
    }
    report["items"] = std::move(items);
    report["projectNo"] = fieldText(project, "projectNo");
    report["projectNameSnapshot"] = fieldText(project, "projectName");
    report["clientNameSnapshot"] = fieldText(project, "clientName");
    report["clientPrincipalSnapshot"] = fieldText(project, "clientPrincipal");
    report["projectManagerId"] = fieldText(project, "projectManagerId");
    report["projectManagerNameSnapshot"] = fieldText(project, "projectManagerName");
    report["status"] = r.status;
    report["approveStatus"] = r.approveStatus;
    report["createBy"] = r.createBy;
    report["createByName"] = r.createByName;
    report["createTime"] = r.createTime;
    return laborReportWithFigures(std::move(report));
}

const OrderedJson &demoProject(const std::vector<OrderedJson> &projects, const std::string &id)
{
    return *std::find_if(projects.begin(), projects.end(), [&id](const OrderedJson &project) {
        return hasTrimmedId(project, "projectId", id);
    });
}

// The people the generated reports name, with the choices of their lines.
struct DemoLaborWorker
{
    const char *name;
    const char *workType;
    const char *employmentType;
    const char *skillLevel;
    const char *price;
};

const DemoLaborWorker demoLaborWorkers[] = {
    {"刘强", "welder", "daily", "senior", "480"},      {"赵敏", "fitter", "daily", "middle", "420"},
    {"王磊", "welder", "daily", "middle", "350"},      {"陈静", "fitter", "contract", "senior", "400"},
    {"孙浩", "electrician", "daily", "junior", "300"}, {"周婷", "painter", "monthly", "middle", "320"},
    {"吴刚", "carpenter", "daily", "senior", "450"},   {"郑凯", "tuner", "contract", "senior", "800"},
};

// The factory tenant's in-approval report waiting for the demo user in 待办.
const char *const factoryReportUnderApproval = "6803";
// The av tenant's in-approval report waiting for the demo user.
const char *const avReportUnderApproval = "8702";

// What one generated report is: its id, project, day, scene and approval state.
struct DemoLaborPlan
{
    const char *id;
    const char *projectId;
    const char *day;
    const char *scene;
    const char *approveStatus;
};

// A report of the plan with two or three lines of the people pool, a bill number of its tenant, the
// bill status its approval state implies and the applicant; the service's figures are added.
OrderedJson plannedLaborReport(const DemoLaborPlan &plan, std::size_t index,
                               const std::vector<OrderedJson> &projects, bool av)
{
    static const char *const shifts[] = {"1", "1.5", "2", "0.5", "3"};
    static const char *const hours[] = {"0", "2", "3.5", "1", "0"};
    std::vector<DemoLaborLine> lines;
    const std::size_t people = 2 + index % 2;
    for (std::size_t i = 0; i < people; ++i) {
        const std::size_t pick = (index * 3 + i) % std::size(demoLaborWorkers);
        const DemoLaborWorker &worker = demoLaborWorkers[pick];
        lines.push_back({std::to_string(std::stoll(plan.id) * 10 + long(i) + 1), worker.name, worker.workType,
                         worker.employmentType, worker.skillLevel, shifts[(index + i) % 5],
                         hours[(index + i * 2) % 5], worker.price, i == 0 && index % 3 == 0 ? "含夜班" : ""});
    }
    const std::string status = std::string(plan.approveStatus) == "not_submitted" ? "draft"
                               : std::string(plan.approveStatus) == "approved"    ? "completed"
                                                                                  : "submitted";
    // Every other report is the demo user's; the one waiting for the user's approval is a colleague's,
    // as its flow names him (nobody approves his own).
    const bool colleagues = index % 2 == 1 || std::string(plan.id) == factoryReportUnderApproval ||
                            std::string(plan.id) == avReportUnderApproval;
    const std::string applicant = colleagues ? (av ? "周敏" : "张伟") : "演示管理员";
    DemoLaborReport report{plan.id,
                           std::string(av ? "AVBG" : "BG") + "2026-" + plan.id,
                           demoProject(projects, plan.projectId),
                           plan.day,
                           plan.scene,
                           status,
                           plan.approveStatus,
                           std::to_string(demoPeople(av).named(applicant).userId),
                           applicant,
                           std::string(plan.day) + " 18:00:00",
                           index % 4 == 1 ? "夜间抢工" : "",
                           lines,
                           av};
    return storedLaborReport(report);
}

// The factory tenant's reports: the one its approvals show as finished (6801), the one returned to its
// applicant, and reports in every approval state over the year (and one of the year before).
std::vector<OrderedJson> factoryLaborReports()
{
    const std::vector<OrderedJson> projects = demoFactoryProjects().projects;
    DemoLaborReport finished{"6801",
                             "BG202612-0010",
                             demoProject(projects, "1001"),
                             "2026-12-02",
                             "worker_clock",
                             "completed",
                             "approved",
                             "2",
                             "张伟",
                             "2026-12-02 17:00:00",
                             "",
                             {{"1", "刘强", "welder", "daily", "senior", "1", "3", "480", ""},
                              {"2", "赵敏", "fitter", "daily", "middle", "2", "0", "420", "含夜班"}}};
    DemoLaborReport returned{returnedReportId,
                             "BG202612-0014",
                             demoProject(projects, "1004"),
                             "2026-12-05",
                             "team_report",
                             "submitted",
                             "rejected",
                             "1",
                             "演示管理员",
                             "2026-12-05 18:20:00",
                             "钢结构吊装加班",
                             {{"11", "王磊", "welder", "daily", "middle", "1", "2", "350", "吊装配合"},
                              {"12", "陈静", "fitter", "contract", "senior", "1.5", "0", "400", ""}}};
    static const DemoLaborPlan plans[] = {
        {factoryReportUnderApproval, "1002", "2026-12-08", "factory_production", "approving"},
        {"6804", "1003", "2026-12-10", "site_install", "not_submitted"},
        {"6805", "1005", "2026-11-18", "worker_clock", "approved"},
        {"6806", "1006", "2026-11-25", "team_report", "approving"},
        {"6807", "1001", "2026-10-09", "temporary_dispatch", "rejected"},
        {"6808", "1007", "2026-09-14", "factory_production", "approved"},
        {"6809", "1008", "2026-08-21", "site_install", "approving"},
        {"6810", "1002", "2026-07-03", "team_report", "not_submitted"},
        {"6811", "1009", "2026-05-27", "worker_clock", "approved"},
        {"6812", "1010", "2026-04-16", "site_install", "rejected"},
        {"6813", "1003", "2026-02-11", "factory_production", "approved"},
        {"6814", "1011", "2025-12-19", "team_report", "approved"},
    };
    std::vector<OrderedJson> reports{storedLaborReport(returned), storedLaborReport(finished)};
    for (std::size_t i = 0; i < std::size(plans); ++i) {
        reports.push_back(plannedLaborReport(plans[i], i, projects, false));
    }
    return reports;
}

// The av tenant's reports, each with its rule snapshot: the one its approvals show as finished (8701)
// and reports in every approval state ("pending" being the av tenant's in-approval code).
std::vector<OrderedJson> avLaborReports()
{
    const std::vector<OrderedJson> projects = demoAvProjects().projects;
    DemoLaborReport finished{"8701",
                             "AVBG202612-0003",
                             demoProject(projects, "2001"),
                             "2026-12-03",
                             "team_report",
                             "completed",
                             "approved",
                             "12",
                             "周敏",
                             "2026-12-03 18:00:00",
                             "",
                             {{"1", "马超", "tuner", "daily", "senior", "1", "0.6", "800", "彩排调音"}},
                             true};
    static const DemoLaborPlan plans[] = {
        {avReportUnderApproval, "2002", "2026-12-09", "site_install", "pending"},
        {"8703", "2003", "2026-12-11", "worker_clock", "not_submitted"},
        {"8704", "2004", "2026-11-22", "team_report", "rejected"},
        {"8705", "2005", "2026-10-30", "factory_production", "approved"},
        {"8706", "2001", "2026-09-08", "site_install", "pending"},
        {"8707", "2006", "2026-06-19", "temporary_dispatch", "approved"},
    };
    std::vector<OrderedJson> reports{storedLaborReport(finished)};
    for (std::size_t i = 0; i < std::size(plans); ++i) {
        reports.push_back(plannedLaborReport(plans[i], i, projects, true));
    }
    return reports;
}

// The factory tenant's published rule: version 3, two normal periods and an evening overtime one.
LaborRuleRoutesSeed factoryLaborRule()
{
    LaborRuleRoutesSeed seed;
    seed.ruleId = 5;
    seed.current = {
        {"ruleVersion", 3},
        {"configured", true},
        {"compatibilityMode", false},
        {"statusMessage", ""},
        {"normalShiftMinutes", 480},
        {"overtimeShiftMinutes", 360},
        {"periods",
         OrderedJson::array({{{"periodType", "normal"}, {"startTime", "08:00"}, {"endTime", "12:00"}},
                             {{"periodType", "normal"}, {"startTime", "13:00"}, {"endTime", "17:00"}},
                             {{"periodType", "overtime"}, {"startTime", "18:00"}, {"endTime", "22:00"}}})}};
    return seed;
}

// The av tenant's published rule, version 2 (the one its stored reports were worked out with): a day
// period and an evening overtime one.
LaborRuleRoutesSeed avLaborRule()
{
    LaborRuleRoutesSeed seed;
    seed.ruleId = 3;
    seed.current = {
        {"ruleVersion", 2},
        {"configured", true},
        {"compatibilityMode", false},
        {"statusMessage", ""},
        {"normalShiftMinutes", 480},
        {"overtimeShiftMinutes", 360},
        {"periods",
         OrderedJson::array({{{"periodType", "normal"}, {"startTime", "09:00"}, {"endTime", "18:00"}},
                             {{"periodType", "overtime"}, {"startTime", "19:00"}, {"endTime", "23:30"}}})}};
    return seed;
}

// The rule routes answered per tenant, each tenant's one rule: the one the av report form reads too.
void installDemoLaborRules(DemoContext &context)
{
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    auto factory = std::make_shared<LaborRuleRouteState>(factoryLaborRule());
    auto av = std::make_shared<LaborRuleRouteState>(avLaborRule());
    context.shared->factoryLaborRule = factory;
    context.shared->avLaborRule = av;
    const auto pick = [tokens, factory, av](const ServiceRequest &request) {
        return tokens->isAv(request) ? av : factory;
    };
    context.service.on("GET", context.prefix + "/erp/labor-calculation-rule/current",
                       [pick](const ServiceRequest &request) { return pick(request)->current(); });
    context.service.on("PUT", context.prefix + "/erp/labor-calculation-rule",
                       [pick](const ServiceRequest &request) { return pick(request)->publish(request); });
    // The av report form takes the rule the rule page publishes.
    context.service.on(
        "GET", context.prefix + "/av/production/report/calculation-rule",
        [av](const ServiceRequest &) { return ServiceReply(ServiceBody::ok(av->reportRule())); });
}

// The approval a report goes into, waiting at finance.
WorkflowFlow laborReportFlow(bool av, const OrderedJson &report)
{
    WorkflowFlow flow;
    flow.businessId = RouteFields::fieldText(report, "reportId");
    flow.flowCode = av ? "av_production_report" : "erp_production_report_add";
    flow.flowName = "用工核算审批";
    flow.businessKey = "production_report";
    flow.type = av ? "production_report" : "";
    flow.nodeName = "财务审批";
    flow.approverName = av ? "黄涛" : "李娜";
    const std::string project = RouteFields::fieldText(report, "projectNameSnapshot");
    flow.card = workflowCard(
        "用工核算-" + project, "", "", "用工核算", flow.flowCode,
        {{"项目名称", project}, {"合计金额", report.value("totalSalaryAmount", OrderedJson("0.00"))}});
    return flow;
}

// A new report goes into approval at once: the user meets it among the own applications.
void startLaborReportFlow(const DemoShared &shared, bool av, const OrderedJson &report,
                          const ServiceRequest &request)
{
    shared.startFlow(av, laborReportFlow(av, report), request);
}

// A report proposed from attendance as the labour list keeps a report: the day at midnight, the
// lines with the keys of a report's lines (the overtime shifts and price as numbers), the rule's
// snapshot kept.
OrderedJson laborReportOfPreview(const OrderedJson &preview)
{
    OrderedJson report = OrderedJson::object();
    for (const char *key :
         {"calculationRuleId", "calculationRuleVersion", "normalShiftMinutes", "overtimeShiftMinutes",
          "projectId", "projectNo", "projectNameSnapshot", "clientNameSnapshot", "clientPrincipalSnapshot",
          "projectManagerId", "projectManagerNameSnapshot", "sceneType", "remark"}) {
        report[key] = preview.value(key, OrderedJson());
    }
    const std::string day = fieldText(preview, "reportDate");
    report["reportDate"] = day.size() == 10 ? day + " 00:00:00" : day;
    OrderedJson items = OrderedJson::array();
    for (const OrderedJson &line : preview.value("items", OrderedJson::array())) {
        if (!line.is_object()) {
            continue;
        }
        items.push_back(
            {{"userId", fieldText(line, "userId")},
             {"userName", fieldText(line, "userName")},
             {"workType", fieldText(line, "workType")},
             {"employmentType", fieldText(line, "employmentType")},
             {"skillLevel", fieldText(line, "skillLevel")},
             {"normalShiftCount", fieldText(line, "normalShiftCount")},
             {"normalUnitPrice", fieldText(line, "normalUnitPrice")},
             {"overtimeHours", fieldText(line, "overtimeHours")},
             {"overtimeShiftCount", numberOfText(centsText(centsOf(fieldText(line, "overtimeShiftCount"))))},
             {"overtimeUnitPrice", numberOfText(centsText(centsOf(fieldText(line, "normalUnitPrice"))))},
             {"remark", line.value("remark", OrderedJson())}});
    }
    report["items"] = std::move(items);
    return report;
}

// The labour reports of both demo tenants with the form's choices. The project picker is the invoice
// module's, which answers every form's project selector; the tenant's dictionaries answer the form's.
// The approvals of labour reports read the records this module keeps.
const DemoRouteRegistration laborRoutesRegistration("labor", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (OrderedJson *features : {&seed.factoryFeatures, &seed.avFeatures}) {
            if (std::find(features->begin(), features->end(), "production_report") == features->end()) {
                features->push_back("production_report");
            }
        }
        addLaborDictionaries(seed);
        // One menu for both tenants; the av tenant's names the av labour page.
        seed.avComponents["erp/production/report/index"] = "av/production/report/index";
        addDemoMenuEntries(
            seed.routers, "/finance", "财务",
            OrderedJson::array({demoMenu("labor-report", "用工核算", "erp/production/report/index")}));
        addDemoMenuEntries(seed.routers, "/base", "基础设置",
                           OrderedJson::array({demoMenu("labor-rule", "用工核算规则",
                                                        "erp/base/labor-calculation-rule/index")}));
    });
    LaborReportRoutesSeed seed;
    seed.reports = factoryLaborReports();
    seed.avReports = avLaborReports();
    // The av tenant's current rule, the one its stored reports were worked out with.
    seed.avRule = {
        {"ruleId", "3"}, {"ruleVersion", 2}, {"normalShiftMinutes", 480}, {"overtimeShiftMinutes", 360}};
    seed.userName = "演示管理员";
    seed.createTime = "2026-12-16 09:00:00";
    seed.nextId = 6851;
    // The service keeps a report in approval or approved as its approval saw it.
    seed.refusesHeldRecords = true;
    LaborReportRoutesOptions options;
    options.prefix = context.prefix;
    options.clock = demoNow;
    options.created = [shared = context.shared](bool av, const OrderedJson &report,
                                                const ServiceRequest &request) {
        startLaborReportFlow(*shared, av, report, request);
    };
    options.startRefusal = [shared = context.shared](bool av) {
        return shared->refusalToStart(av, "用工核算审批");
    };
    options.installDictionaries = false;
    options.installProjectOptions = false;
    const std::shared_ptr<LaborReportRouteState> reports =
        installLaborReportRoutes(context.service, std::move(seed), options);
    context.shared->laborReports = reports;
    installDemoLaborRules(context);
    // A report made from attendance is one of the list's, stamped with the moment and in approval.
    const std::weak_ptr<const DemoShared> shared = context.shared;
    context.shared->storeLaborReport = [reports, shared](bool av, const OrderedJson &preview,
                                                         const ServiceRequest &request) {
        reports->change([](LaborReportRoutesSeed &stored) { stored.createTime = demoNow(); });
        const OrderedJson stored = reports->store(av, laborReportOfPreview(preview), request);
        if (const auto world = shared.lock()) {
            startLaborReportFlow(*world, av, stored, request);
        }
        return stored;
    };
    const std::weak_ptr<LaborReportRouteState> kept = reports;
    context.shared->recordSettlers["production_report"] = demoListSettler(
        [kept](bool av, std::function<void(std::vector<OrderedJson> &)> edit) {
            if (const auto store = kept.lock()) {
                store->change([&](LaborReportRoutesSeed &stored) { edit(stored.domain(av)); });
            }
        },
        "reportId", true);
    context.shared->recordKindsServedElsewhere.push_back("production/report/");
    context.shared->approvalKinds["production_report"] = {"reportId", "createByName",
                                                          [kept](bool av) {
                                                              const auto store = kept.lock();
                                                              return store ? store->seed().domain(av)
                                                                           : std::vector<OrderedJson>();
                                                          },
                                                          &laborReportFlow};
});

} // namespace

void addDemoReturnedLaborReport(WorkflowSeed &seed)
{
    WorkflowFlow f;
    f.businessId = returnedReportId;
    f.instanceId = returnedReportInstanceId;
    f.taskId = returnedReportTaskId;
    f.flowCode = "erp_production_report_add";
    f.flowName = "用工核算审批";
    f.businessKey = "production_report";
    f.formPath = "/report-work/form";
    f.nodeName = "项目经理审批";
    f.approverName = "徐明";
    f.createTime = "2026-12-05 18:20:00";
    f.updateTime = "2026-12-06 09:05:00";
    f.card =
        workflowCard("用工核算-金桥厂区污水站改造", "演示管理员", f.createTime, "用工核算", f.flowCode,
                     {{"项目名称", "金桥厂区污水站改造"}, {"人员", "王磊等 2 人"}, {"合计金额", "1065.50"}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
}

void addDemoLaborReportUnderApproval(WorkflowSeed &seed, bool av)
{
    WorkflowFlow f;
    f.businessId = av ? avReportUnderApproval : factoryReportUnderApproval;
    f.instanceId = std::string(av ? "28610000000" : "186100000000000") + f.businessId;
    f.taskId = std::string(av ? "28611000000" : "186110000000000") + f.businessId;
    f.flowCode = av ? "av_production_report" : "erp_production_report_add";
    f.flowName = "用工核算审批";
    if (av) {
        f.type = "production_report";
    } else {
        f.businessKey = "production_report";
        f.formPath = "/report-work/form";
    }
    f.nodeName = "项目经理审批";
    f.applicantId = av ? "12" : "2";
    f.applicantName = av ? "周敏" : "张伟";
    f.createTime = av ? "2026-12-09 18:00:00" : "2026-12-08 18:00:00";
    const std::string project = av ? "华影颁奖盛典扩声" : "临港物流仓库钢结构";
    f.card = workflowCard("用工核算-" + project, f.applicantName, f.createTime, "用工核算", f.flowCode,
                          {{"项目名称", project}, {"人员", "刘强等 2 人"}});
    f.wait = true;
    addWorkflowFlow(seed, f);
}
