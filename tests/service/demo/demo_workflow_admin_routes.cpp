/*
 * Seeds the workflow administration of the two demo tenants and installs its routes. One builder
 * fills a seed with categories, definitions and expressions, and the registration calls it once
 * per tenant, wrapping each result in a shared state. Each request is sent to one of the two
 * states by its token. The same states also answer whether a named flow may start, so the admin
 * pages and the flow check work on the same data.
 */
#include "demo_routes.h"

#include "service/workflow_admin_routes.h"

#include <memory>
#include <string>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A tenant's workflow administration: categories three levels deep, the flows the demo's approvals run
// among the published definitions (all active, so that every form submits) with enough others for two
// pages, one of them suspended, unpublished drafts, and expressions of both forms, one of them stopped.
WorkflowAdminRoutesSeed demoWorkflowAdmin(bool av)
{
    WorkflowAdminRoutesSeed seed;
    seed.categoriesByOrder = true;
    // The tenants' seeds differ only here: the text becomes part of definition 3018's name,
    // 智慧中台用印审批 for av and 工厂用印审批 otherwise.
    const std::string domain = av ? "智慧中台" : "工厂";
    // The first number is the category's id, the second its parent's, with 0 at the top: 111 sits
    // under 110, which sits under 100. A new entry must name a parent that is in the list.
    seed.categories = {
        workflowCategoryRecord(100, 0, "业务审批", 1, "2026-01-06 09:00:00"),
        workflowCategoryRecord(110, 100, "项目管理", 1, "2026-01-06 09:02:00"),
        workflowCategoryRecord(111, 110, "立项与结算", 1, "2026-01-06 09:03:00"),
        workflowCategoryRecord(112, 110, "成本与付款", 2, "2026-01-06 09:04:00"),
        workflowCategoryRecord(120, 100, "物资管理", 2, "2026-01-06 09:05:00"),
        workflowCategoryRecord(121, 120, "出入库", 1, "2026-01-06 09:06:00"),
        workflowCategoryRecord(130, 100, "财务管理", 3, "2026-01-06 09:07:00"),
        workflowCategoryRecord(131, 130, "发票与报销", 1.5, "2026-01-06 09:08:00"),
        workflowCategoryRecord(200, 0, "行政审批", 2, "2026-01-07 10:00:00"),
        workflowCategoryRecord(210, 200, "人事", 1, "2026-01-07 10:01:00"),
        workflowCategoryRecord(211, 210, "考勤", OrderedJson(), "2026-01-07 10:02:00"),
    };
    // Active defaults to 1, so only the rows that pass a seventh argument differ. The label
    // repeats the category's name by hand, so renaming a category above means changing it in these
    // rows too.
    const auto definition = [&seed](int id, const std::string &name, long long category,
                                    const std::string &label, const std::string &version, int published,
                                    int active = 1) {
        seed.definitions.push_back(
            workflowDefinitionRecord(std::to_string(id), name, category, label, version, published, active));
    };
    definition(3001, "项目立项审批", 111, "立项与结算", "3", 1);
    definition(3002, "项目结算审批", 111, "立项与结算", "2", 1);
    definition(3003, "成本录入审批", 112, "成本与付款", "4", 1);
    definition(3004, "项目付款审批", 112, "成本与付款", "2", 1);
    definition(3005, "综合付款审批", 112, "成本与付款", "1", 1);
    definition(3006, "出库申请", 121, "出入库", "2", 1);
    definition(3007, "入库申请", 121, "出入库", "2", 1);
    definition(3008, "发票申请审批", 131, "发票与报销", "3", 1);
    // The worker routes ask for a refusal under this exact name, so both spellings have to stay
    // the same.
    definition(3009, "用工核算审批", 112, "成本与付款", "1", 1);
    definition(3010, "报销审批", 131, "发票与报销", "5", 1);
    definition(3011, "费用申请审批", 131, "发票与报销", "2", 1);
    definition(3012, "请假审批", 210, "人事", "2", 1);
    // Published but not active, unlike 3017, which is neither.
    definition(3013, "加班审批", 211, "考勤", "1", 1, 0);
    definition(3014, "补卡审批", 211, "考勤", "1", 1);
    definition(3015, "采购申请审批", 120, "物资管理", "1", 0);
    definition(3016, "合同变更审批", 111, "立项与结算", "1", 0);
    definition(3017, "出差审批", 210, "人事", "3", 0, 0);
    definition(3018, domain + "用印审批", 200, "行政审批", "1", 0);
    definition(3019, "资产报废审批", 120, "物资管理", "1", 0);
    seed.spels = {
        workflowSpelRecord(501, "spelRuleComponent", "selectDeptLeaderById", "deptId", "0", "部门负责人"),
        workflowSpelRecord(502, "spelRuleComponent", "selectUserIdsByRoleKey", "roleKey,deptId", "0",
                           "角色成员"),
        workflowSpelRecord(503, "spelRuleComponent", "selectProjectManager", "projectId", "0", "项目经理"),
        workflowSpelRecord(504, "", "", "initiator", "0", "发起人"),
        workflowSpelRecord(505, "", "", "amount", "0", "申请金额"),
        workflowSpelRecord(506, "spelRuleComponent", "selectFinanceReviewer", "", "1", "已停用的财务复核人"),
    };
    // Both counters start above the highest seeded ids, 211 and 506, so a seed entry added later
    // must stay below them.
    seed.nextCategoryId = 300;
    seed.nextSpelId = 600;
    return seed;
}

// The workflow administration of both demo tenants under "工作流", each tenant with its own; changes
// are kept, so the next read returns them.
const DemoRouteRegistration workflowAdminRoutesRegistration("workflow_admin", [](DemoContext &context) {
    // The menu entries go into the one router list, not into a list per tenant.
    context.tenant->change([](TenantSeed &seed) {
        addDemoMenuEntries(
            seed.routers, "/workflow", "工作流",
            OrderedJson::array({demoMenu("category", "流程分类", "workflow/category/index"),
                                demoMenu("processDefinition", "流程定义", "workflow/processDefinition/index"),
                                demoMenu("spel", "流程表达式", "workflow/spel/index")}));
    });
    // The states are made once and shared by the two lambdas below, which hold them by value and
    // so keep them alive after this function returns. Building a seed per request would lose every
    // change.
    auto factory = std::make_shared<WorkflowAdminRouteState>(demoWorkflowAdmin(false));
    auto av = std::make_shared<WorkflowAdminRouteState>(demoWorkflowAdmin(true));
    auto tokens = std::make_shared<DemoTokenAccounts>(context.auth);
    installWorkflowAdminRoutes(
        context.service,
        [tokens, factory, av](const ServiceRequest &request) { return tokens->isAv(request) ? av : factory; },
        context.prefix);
    // A definition suspended here starts no new flow until it is activated again.
    context.shared->flowStartRefusal = [factory, av](bool isAv, const std::string &flowName) {
        // Looks the flow up by name in the live state, not in a copy of the seed, so a change made
        // through the routes counts at the next start.
        return (isAv ? av : factory)->startRefusal(flowName);
    };
});

} // namespace
