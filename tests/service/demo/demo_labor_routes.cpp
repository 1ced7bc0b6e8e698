#include "demo_routes.h"

#include "service/labor_report_routes.h"
#include "service/project_routes.h"
#include "service/route_fields.h"
#include "service/workflow_routes.h"

#include <algorithm>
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
         demoDictEntry("临时派工", "temporary_dispatch", 3)});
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

// The factory tenant's reports: the one its approvals show as finished (6801) and the one returned
// to its applicant.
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
    return {storedLaborReport(returned), storedLaborReport(finished)};
}

// The av tenant's report its approvals show as finished (8701), with its rule snapshot.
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
    return {storedLaborReport(finished)};
}

// The labour reports of both demo tenants with the form's choices. The project picker is the invoice
// module's, which answers every form's project selector; the tenant's dictionaries answer the form's.
// The approvals of labour reports read the records this module keeps.
const DemoRouteRegistration registration("labor", [](DemoContext &context) {
    context.tenant->change([](TenantSeed &seed) {
        for (OrderedJson *features : {&seed.factoryFeatures, &seed.avFeatures}) {
            if (std::find(features->begin(), features->end(), "production_report") == features->end()) {
                features->push_back("production_report");
            }
        }
        addLaborDictionaries(seed);
    });
    LaborReportRoutesSeed seed;
    seed.reports = factoryLaborReports();
    seed.avReports = avLaborReports();
    seed.userName = "演示管理员";
    seed.createTime = "2026-12-16 09:00:00";
    seed.nextId = 6851;
    LaborReportRoutesOptions options;
    options.prefix = context.prefix;
    options.installDictionaries = false;
    options.installProjectOptions = false;
    installLaborReportRoutes(context.service, std::move(seed), options);
    context.shared->recordKindsServedElsewhere.push_back("production/report/");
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
    f.approverName = "经理 3";
    f.createTime = "2026-12-05 18:20:00";
    f.updateTime = "2026-12-06 09:05:00";
    f.card = workflowCard("用工核算-项目 1004", "演示管理员", f.createTime, "用工核算", f.flowCode,
                          {{"项目名称", "项目 1004"}, {"人员", "王磊等 2 人"}, {"合计金额", "1065.50"}});
    f.mine = "back";
    addWorkflowFlow(seed, f);
}
