/*
 * Builds the table of features the shell can offer, each with its section, workspace, page and the
 * permission, capability and menu needs that go with it. Helpers turn short rows into
 * DesktopFeatureSpec values, separate builders yield the fixed, further av, system and form rows,
 * and entries() joins them once, on first use. Lookups and the list of visible features then scan
 * that one table from the front. Its order matters, since a code may stand in both a navigable row
 * and a form row and find() returns the first.
 */
#include "shell/navigation/desktop_feature_catalog.h"

#include "shell/navigation/desktop_access_snapshot.h"

namespace {

using A = DesktopFeatureAction;
using D = DesktopDestination;
using P = DesktopFeatureDomainPolicy;
using Actions = DesktopFeatureSpec::ActionPermissions;

// These texts serve both as the group stored in a spec and as the titles in sectionTitles(), so
// the shared constants keep the two equal. Like yes, no and listDetail below, they are initialised
// at program start. The table must therefore not be requested first from a static initialiser in
// another source file, which might run earlier.
const QString G_TASKS = QStringLiteral("我的任务");
const QString G_PROJECTS = QStringLiteral("项目管理");
const QString G_PRODUCTION = QStringLiteral("生产管理");
const QString G_PAYMENTS = QStringLiteral("付款申请");
const QString G_FINANCE = QStringLiteral("财务管理");
const QString G_WORKERS = QStringLiteral("工人端管理");
const QString G_INSIGHTS = QStringLiteral("智慧中台");
const QString G_MESSAGES = QStringLiteral("消息");
const QString G_BASE = QStringLiteral("基础设置");
const QString G_WORKFLOW = QStringLiteral("工作流");
const QString G_SYSTEM = QStringLiteral("系统管理");

// "yes" needs the code in the menu, "no" needs no menu, any other text is the menu code to look for.
struct Menu
{
    bool required;
    // Empty when the row names no separate menu code; via() fills it for a page that depends on
    // another page's menu item.
    std::optional<QString> code;
};
const Menu yes{true, std::nullopt};
const Menu no{false, std::nullopt};
// Ties a page to the menu code of another feature. The row inventory_ledger_page passes
// via("inventory"), so its spec gets requiresMenu true and menuCode "inventory", while its own
// code stays inventory_ledger_page.
Menu via(const char *code)
{
    return {true, QString::fromUtf8(code)};
}

// Derives the workspace id from the feature code: the exceptions are tried first, otherwise
// "_workspace" is appended. So project_establish gives project_establish_workspace, but
// payment_project gives project_payment_workspace with the words swapped. The match is exact,
// which is why the av codes need pairs of their own.
QString workspaceIdOf(const QString &code)
{
    static const QList<QPair<QString, QString>> exceptions = {
        {QStringLiteral("todo_apply"), QStringLiteral("approval_inbox")},
        {QStringLiteral("todo_wait"), QStringLiteral("approval_inbox")},
        {QStringLiteral("todo_finish"), QStringLiteral("approval_inbox")},
        {QStringLiteral("todo_copy"), QStringLiteral("approval_inbox")},
        {QStringLiteral("payment_project"), QStringLiteral("project_payment_workspace")},
        {QStringLiteral("payment_general"), QStringLiteral("general_payment_workspace")},
        {QStringLiteral("av_payment_project"), QStringLiteral("av_project_payment_workspace")},
        {QStringLiteral("av_payment_general"), QStringLiteral("av_general_payment_workspace")},
        {QStringLiteral("inventory_ledger_page"), QStringLiteral("inventory_ledger_workspace")},
        {QStringLiteral("av_inventory_ledger_page"), QStringLiteral("av_inventory_ledger_workspace")},
    };
    for (const auto &pair : exceptions) {
        if (pair.first == code) {
            return pair.second;
        }
    }
    return code + QStringLiteral("_workspace");
}

// Fills a spec from one row. The last two arguments complement each other: actions pairs an action
// with its permission code, while implicit names actions for which the row gives no code. The
// navigable flag is not set here and keeps the struct's default, unlike in formEntries().
DesktopFeatureSpec feature(const char *code, const char *title, const QString &group, D destination, P domain,
                           const Menu &menu, QStringList permissions, QStringList capabilities,
                           Actions actions, QList<A> implicit)
{
    DesktopFeatureSpec spec;
    // The code and title arrive as raw bytes and are decoded as UTF-8, so the literals with
    // Chinese titles must be encoded that way or the titles come out garbled.
    spec.code = QString::fromUtf8(code);
    spec.title = QString::fromUtf8(title);
    spec.group = group;
    // Reads spec.code and so must follow its assignment above; with the code still empty the id
    // would be a bare "_workspace".
    spec.workspaceId = workspaceIdOf(spec.code);
    spec.destination = destination;
    spec.permissions = std::move(permissions);
    spec.capabilities = std::move(capabilities);
    spec.actionPermissions = std::move(actions);
    spec.implicitActions = std::move(implicit);
    spec.requiresMenu = menu.required;
    spec.menuCode = menu.code;
    spec.domainPolicy = domain;
    return spec;
}

// The create, edit, delete and export permissions of one "<prefix>:<module>" family.
Actions writes(const QString &prefix, bool withExport = true)
{
    // The suffixes differ from the action names: create becomes ":add" and delete becomes
    // ":remove". The prefix "erp:project" thus gives erp:project:add, erp:project:edit and
    // erp:project:remove, and by default erp:project:export as well.
    Actions actions = {{A::create, prefix + QStringLiteral(":add")},
                       {A::edit, prefix + QStringLiteral(":edit")},
                       {A::delete_, prefix + QStringLiteral(":remove")}};
    // With false there is no export pair at all, so the spec names no permission code for that
    // action.
    if (withExport) {
        actions.append({A::export_, prefix + QStringLiteral(":export")});
    }
    return actions;
}

// Puts the list action in front of a family from writes(), which does not cover it. The rows that
// use this helper pass the same code among their entry permissions, for example erp:project:list,
// so change both places together. The pairs are taken by value, and the caller's own list is not
// altered.
Actions listAnd(const QString &listPermission, Actions rest)
{
    rest.prepend({A::list, listPermission});
    return rest;
}

// Given as implicit actions to av rows that name no permission code for list and detail. Rows with
// other needs pass their own list instead, as av_wage_details does with list and pay.
const QList<A> listDetail = {A::list, A::detail};

// Holds av rows and their counterparts for the other domains in one list. An av row here has an
// "av_" code and the avOnly policy, and it names no entry permission or capability, which leaves
// the domain and the menu as its stated conditions. The rows without that prefix are shared,
// except warning_notifications, which is factoryOnly. A feature present in both forms therefore
// needs two rows, and a change to one does not reach the other.
QList<DesktopFeatureSpec> fixedEntries()
{
    const QStringList todo{QStringLiteral("workflow:instance:currentList")};
    const auto S = [](const char *text) { return QString::fromUtf8(text); };
    // The braces in a row are positional: entry permissions, capabilities, action codes, implicit
    // actions. Swapping the first two still compiles, since both are string lists. Some permission
    // codes serve more than one use: av_offset_dashboard has av:offsetRecord:submit for both
    // submit and edit, and av_inventory and av_inventory_ledger_page both build on
    // av:inventoryLedger. When such a code changes, look for its other uses.
    return {
        feature("todo_apply", "我发起的", G_TASKS, D::approvalInbox, P::shared, no, todo, {}, {}, {}),
        feature("todo_wait", "我的待办", G_TASKS, D::approvalInbox, P::shared, no, todo, {}, {}, {}),
        feature("todo_finish", "我的已办", G_TASKS, D::approvalInbox, P::shared, no, todo, {}, {}, {}),
        feature("todo_copy", "我的抄送", G_TASKS, D::approvalInbox, P::shared, no, todo, {}, {}, {}),
        feature("project_establish", "项目立项", G_PROJECTS, D::projectEstablishList, P::shared, yes,
                {S("erp:project:list")}, {}, listAnd(S("erp:project:list"), writes(S("erp:project"))), {}),
        feature("payment_project", "项目付款", G_PAYMENTS, D::projectPaymentList, P::shared, yes,
                {S("erp:projectPayment:list")}, {S("project_payment")},
                listAnd(S("erp:projectPayment:list"), writes(S("erp:projectPayment"))), {}),
        feature("av_project_establish", "项目立项", G_PROJECTS, D::projectEstablishList, P::avOnly, yes, {},
                {}, writes(S("av:project"), false), listDetail),
        feature("av_project_settlement", "项目结算", G_PROJECTS, D::projectSettlementList, P::avOnly, yes, {},
                {}, writes(S("av:projectSettlement")), listDetail),
        feature("av_invoice_apply", "发票申请", G_PROJECTS, D::invoiceApplyList, P::avOnly, yes, {}, {},
                writes(S("av:invoiceApply")), listDetail),
        feature("av_expense_apply", "报销申请", G_PROJECTS, D::reimbursementManagement, P::avOnly, yes, {},
                {}, writes(S("av:reimbursement")), listDetail),
        feature("av_project_inventory_dashboard", "出入库看板", G_PROJECTS, D::projectInventoryDashboard,
                P::avOnly, yes, {}, {}, {}, listDetail),
        feature("av_project_cost_entry", "成本录入", G_PROJECTS, D::projectCostEntryList, P::avOnly, yes, {},
                {}, writes(S("av:projectCostEntry"), false), listDetail),
        feature("av_personal_performance", "个人绩效", G_PROJECTS, D::personalPerformance, P::avOnly, yes, {},
                {}, {}, listDetail),
        feature("av_payment_project", "项目付款", G_PAYMENTS, D::projectPaymentList, P::avOnly, yes, {}, {},
                writes(S("av:projectPayment")), listDetail),
        feature("av_payment_general", "综合付款", G_PAYMENTS, D::generalPaymentList, P::avOnly, yes, {}, {},
                writes(S("av:adminPayment")), listDetail),
        feature("payment_general", "综合付款", G_PAYMENTS, D::generalPaymentList, P::shared, yes, {},
                {S("admin_payment")}, writes(S("erp:adminPayment")), {}),
        feature("invoice_apply", "发票申请", G_PROJECTS, D::invoiceApplyList, P::shared, yes,
                {S("erp:invoiceApply:list")}, {},
                listAnd(S("erp:invoiceApply:list"), writes(S("erp:invoiceApply"))), {}),
        feature("expense_apply", "报销申请", G_PROJECTS, D::reimbursementManagement, P::shared, yes, {}, {},
                writes(S("erp:reimbursement")), {}),
        feature("project_settlement", "项目结算", G_PROJECTS, D::projectSettlementList, P::shared, yes, {},
                {}, writes(S("erp:projectSettlement")), {}),
        feature("project_cost_entry", "成本录入", G_PROJECTS, D::projectCostEntryList, P::shared, yes, {},
                {S("project_cost_entry")}, writes(S("erp:projectCostEntry"), false), {}),
        feature("personal_performance", "个人绩效", G_PROJECTS, D::personalPerformance, P::shared, yes,
                {S("erp:workerPerformance:list")}, {S("performance_bonus")},
                {{A::list, S("erp:workerPerformance:list")}, {A::export_, S("erp:workerPerformance:export")}},
                {}),
        feature("av_material_issue", "出入库申请", G_PRODUCTION, D::materialIssueList, P::avOnly, yes, {}, {},
                writes(S("av:materialIssue")), listDetail),
        feature("material_issue", "出入库申请", G_PRODUCTION, D::materialIssueList, P::shared, yes, {},
                {S("material_issue")}, writes(S("erp:materialIssue")), {}),
        feature("av_inventory", "库存管理", G_PRODUCTION, D::inventory, P::avOnly, yes, {}, {},
                writes(S("av:inventoryLedger")), listDetail),
        feature("av_inventory_ledger_page", "库存流水", G_PRODUCTION, D::inventoryLedger, P::avOnly,
                via("av_inventory"), {}, {}, writes(S("av:inventoryLedger")), listDetail),
        feature("inventory", "库存管理", G_PRODUCTION, D::inventory, P::shared, yes, {},
                {S("inventory_ledger")}, {{A::export_, S("erp:inventoryLedger:export")}}, {}),
        feature("inventory_ledger_page", "库存流水", G_PRODUCTION, D::inventoryLedger, P::shared,
                via("inventory"), {}, {S("inventory_ledger")},
                {{A::export_, S("erp:inventoryLedger:export")}}, {}),
        feature("av_project_payable", "挂账明细", G_PRODUCTION, D::projectPayable, P::avOnly, yes, {}, {},
                {{A::pay, S("av:supplierPayable:pay")},
                 {A::edit, S("av:supplierPayable:edit")},
                 {A::export_, S("av:supplierPayable:export")}},
                listDetail),
        feature("project_payable", "挂账明细", G_PRODUCTION, D::projectPayable, P::shared, yes, {}, {},
                {{A::pay, S("erp:supplierPayable:pay")},
                 {A::edit, S("erp:supplierPayable:edit")},
                 {A::export_, S("erp:supplierPayable:export")}},
                {}),
        feature("av_worker_attendance", "工人打卡记录", G_WORKERS, D::workerAttendance, P::avOnly, yes, {},
                {}, {{A::audit, S("av:workerAttendance:audit")}}, listDetail),
        feature("av_worker_clock_sites", "打卡规则 / 打卡点", G_WORKERS, D::workerClockSites, P::avOnly, yes,
                {}, {}, {{A::create, S("av:workerClockSite:add")}, {A::edit, S("av:workerClockSite:edit")}},
                {}),
        feature("av_worker_member_audit", "工人进场审核", G_WORKERS, D::workerAudit, P::avOnly, yes, {}, {},
                {{A::audit, S("av:workerMember:audit")}}, listDetail),
        feature("av_worker_profiles", "工人档案", G_WORKERS, D::workerProfiles, P::avOnly, yes, {}, {},
                {{A::leave, S("av:workerMember:leave")}, {A::edit, S("av:workerMember:edit")}}, listDetail),
        feature("worker_member_audit", "工人进场审核", G_WORKERS, D::workerAudit, P::shared, yes,
                {S("erp:workerMember:list")}, {}, {{A::audit, S("erp:workerMember:audit")}}, {}),
        feature("worker_profiles", "工人档案", G_WORKERS, D::workerProfiles, P::shared, yes,
                {S("erp:workerMember:list")}, {}, {}, {}),
        feature("worker_attendance", "工人打卡记录", G_WORKERS, D::workerAttendance, P::shared, yes,
                {S("erp:workerAttendance:list")}, {}, {}, {}),
        feature("worker_clock_sites", "打卡规则 / 打卡点", G_WORKERS, D::workerClockSites, P::shared, yes, {},
                {}, {{A::create, S("erp:workerClockSite:add")}, {A::edit, S("erp:workerClockSite:edit")}},
                {}),
        feature("av_labor_accounting", "用工核算", G_FINANCE, D::laborAccountingList, P::avOnly, yes, {}, {},
                writes(S("av:productionReport")), listDetail),
        feature("labor_accounting", "用工核算", G_FINANCE, D::laborAccountingList, P::shared, yes, {},
                {S("production_report")}, writes(S("erp:productionReport")), {}),
        feature("av_receivable_dashboard", "应收看板", G_FINANCE, D::receivableDashboard, P::avOnly, yes, {},
                {},
                {{A::detail, S("av:receivableDetail:query")}, {A::export_, S("av:receivableDetail:export")}},
                {A::list, A::pay}),
        feature("av_expenditure_dashboard", "支出看板", G_FINANCE, D::expenditureDashboard, P::avOnly, yes,
                {}, {}, {{A::edit, S("av:payableDetail:edit")}, {A::export_, S("av:payableDetail:export")}},
                {A::list}),
        feature("av_wage_details", "工资明细", G_FINANCE, D::wageDetails, P::avOnly, yes, {}, {},
                {{A::export_, S("av:workerWage:export")}}, {A::list, A::pay}),
        feature(
            "av_reimbursement_details", "报销明细", G_FINANCE, D::reimbursementDetails, P::avOnly, yes, {},
            {},
            {{A::export_, S("av:reimbursement:export")}, {A::delete_, S("av:reimbursementDetail:remove")}},
            {A::list, A::pay}),
        feature("av_performance_details", "绩效明细", G_FINANCE, D::performanceDetails, P::avOnly, yes, {},
                {}, {{A::export_, S("av:workerPerformance:export")}}, {A::list, A::pay}),
        feature("av_worker_pre_register", "工人预录", G_WORKERS, D::avWorkerRoster, P::avOnly, yes, {}, {},
                {{A::create, S("av:workerRoster:add")},
                 {A::edit, S("av:workerRoster:edit")},
                 {A::delete_, S("av:workerRoster:remove")},
                 {A::enter, S("av:workerRoster:enter")},
                 {A::restrict, S("av:workerRoster:status")},
                 {A::leave, S("av:workerMember:leave")}},
                listDetail),
        feature("av_offset_dashboard", "同行看板", G_FINANCE, D::avOffsetDashboard, P::avOnly, yes, {}, {},
                {{A::submit, S("av:offsetRecord:submit")}, {A::edit, S("av:offsetRecord:submit")}},
                {A::list, A::detail, A::export_}),
        feature("receivable_dashboard", "应收看板", G_FINANCE, D::receivableDashboard, P::shared, yes,
                {S("erp:receivableDetail:list")}, {},
                {{A::list, S("erp:receivableDetail:list")},
                 {A::detail, S("erp:receivableDetail:query")},
                 {A::export_, S("erp:receivableDetail:export")}},
                {}),
        feature("expenditure_dashboard", "支出看板", G_FINANCE, D::expenditureDashboard, P::shared, yes, {},
                {}, {{A::edit, S("erp:payableDetail:edit")}, {A::export_, S("erp:payableDetail:export")}},
                {}),
        feature("wage_details", "工资明细", G_FINANCE, D::wageDetails, P::shared, yes, {}, {},
                {{A::export_, S("erp:workerWage:export")}}, {A::pay}),
        feature(
            "reimbursement_details", "报销明细", G_FINANCE, D::reimbursementDetails, P::shared, yes, {}, {},
            {{A::export_, S("erp:reimbursement:export")}, {A::delete_, S("erp:reimbursementDetail:remove")}},
            {A::pay}),
        feature("performance_details", "绩效明细", G_FINANCE, D::performanceDetails, P::shared, yes, {}, {},
                {{A::export_, S("erp:workerPerformance:export")}}, {A::pay}),
        feature("business_dashboard", "经营数据", G_INSIGHTS, D::businessDashboard, P::shared, yes,
                {S("erp:dashboard:query")}, {}, {{A::list, S("erp:dashboard:query")}}, {}),
        feature("customer_ranking", "客户排名", G_INSIGHTS, D::customerRanking, P::shared, yes, {}, {}, {},
                {}),
        feature("warning_configuration", "预警配置", G_INSIGHTS, D::warningConfiguration, P::shared, yes,
                {S("erp:warningRule:list")}, {},
                {{A::list, S("erp:warningRule:list")}, {A::edit, S("erp:warningRule:edit")}}, {}),
        feature("warning_notifications", "预警通知", G_MESSAGES, D::warningNotifications, P::factoryOnly, no,
                {S("system:message:list")}, {}, {}, {}),
        feature("workflow_category", "流程分类", G_WORKFLOW, D::workflowCategory, P::shared, yes, {}, {},
                writes(S("workflow:category"), false), {}),
        feature("workflow_spel", "流程表达式", G_WORKFLOW, D::workflowSpel, P::shared, yes, {}, {},
                writes(S("workflow:spel"), false), {}),
        feature("workflow_definition", "流程定义", G_WORKFLOW, D::workflowDefinition, P::shared, yes,
                {S("workflow:definition:query")}, {},
                {{A::list, S("workflow:definition:query")}, {A::delete_, S("workflow:definition:remove")}},
                {}),
        feature("base_ratio", "比例参数", G_BASE, D::baseRatio, P::shared, yes, {S("erp:baseRatio:list")}, {},
                listAnd(S("erp:baseRatio:list"), writes(S("erp:baseRatio"))), {}),
        feature("base_supplier", "供应商", G_BASE, D::supplier, P::shared, yes, {S("erp:supplier:list")}, {},
                listAnd(S("erp:supplier:list"), writes(S("erp:supplier"))), {}),
        feature("base_material_standard", "物料标准", G_BASE, D::materialStandard, P::shared, yes, {}, {},
                writes(S("erp:material")), {}),
        feature("base_invoice_profile", "客户开票信息", G_BASE, D::invoiceProfile, P::shared, yes,
                {S("erp:invoiceProfile:list")}, {},
                listAnd(S("erp:invoiceProfile:list"), writes(S("erp:invoiceProfile"))), {}),
        feature("base_invoice_item", "开票项目", G_BASE, D::invoiceItem, P::shared, yes,
                {S("erp:invoiceItem:list")}, {},
                listAnd(S("erp:invoiceItem:list"), writes(S("erp:invoiceItem"))), {}),
        feature("base_labor_calculation_rule", "用工核算规则", G_BASE, D::laborCalculationRule, P::shared,
                yes, {}, {}, {{A::edit, S("erp:laborCalculationRule:edit")}}, {}),
        feature("base_invoice_issuer", "开票主体", G_BASE, D::invoiceIssuer, P::shared, yes, {}, {},
                writes(S("erp:invoiceIssuer"), false), {}),
        feature("base_cost_entry_type", "成本录入类型", G_BASE, D::costEntryType, P::shared, yes, {}, {},
                writes(S("erp:costEntryType")), {}),
    };
}

// Adds av rows that differ in how list is covered. The ranking and the dashboard carry list as an
// implicit action, whereas av_warning_configuration names av:warningRule:list for entry and again
// for the list action, and so has no implicit ones. av_warning_notifications needs its menu item,
// although the factoryOnly warning_notifications does not.
QList<DesktopFeatureSpec> avEntriesWithOwnActions()
{
    const auto S = [](const char *text) { return QString::fromUtf8(text); };
    return {
        feature("av_customer_ranking", "客户排名", G_INSIGHTS, D::customerRanking, P::avOnly, yes, {}, {}, {},
                {A::list}),
        feature("av_business_dashboard", "经营数据", G_INSIGHTS, D::businessDashboard, P::avOnly, yes, {}, {},
                {}, {A::list}),
        feature("av_warning_configuration", "预警配置", G_INSIGHTS, D::warningConfiguration, P::avOnly, yes,
                {S("av:warningRule:list")}, {},
                {{A::list, S("av:warningRule:list")}, {A::edit, S("av:warningRule:edit")}}, {}),
        feature("av_warning_notifications", "预警通知", G_MESSAGES, D::warningNotifications, P::avOnly, yes,
                {}, {}, {{A::delete_, S("av:warningNotice:remove")}}, listDetail),
    };
}

// Ties a menu entry to the data its feature spec needs. The entry is also handed out alone by
// systemManagementEntries(), and then finds its list permission again through its code.
struct SystemPage
{
    DesktopSystemManagementMenuEntry entry;
    D destination;
    QString listPermission;
    // Holds the actions other than list. The list permission stays in its own field and is not
    // repeated as a pair here.
    Actions actions;
};

// The common source for systemEntries(), systemManagementEntries() and listPermissionOf(), so a
// page added here reaches all three. Codes must be unique, because the permission lookup stops at
// the first match. The returned reference points to a function-local static and must not be used
// to hold anything past program shutdown.
const QList<SystemPage> &systemPages()
{
    const auto S = [](const char *text) { return QString::fromUtf8(text); };
    // The user page extends the usual family: after add, edit, remove and export come
    // resetPassword with system:user:resetPwd and importData with system:user:import. The log and
    // file pages spell out their pairs, because writes() would also give them create and edit.
    // Push records use their list permission for detail too, so whoever holds it has the code for
    // both.
    static const QList<SystemPage> pages = {
        {{S("system_user_management"), S("用户管理"), S("system/user/index")},
         D::systemUsers,
         S("system:user:list"),
         writes(S("system:user")) << QPair<A, QString>{A::resetPassword, S("system:user:resetPwd")}
                                  << QPair<A, QString>{A::importData, S("system:user:import")}},
        {{S("system_role_management"), S("角色管理"), S("system/role/index")},
         D::systemRoles,
         S("system:role:list"),
         writes(S("system:role"))},
        {{S("system_menu_management"), S("菜单管理"), S("system/menu/index")},
         D::systemMenus,
         S("system:menu:list"),
         writes(S("system:menu"), false)},
        {{S("system_department_management"), S("部门管理"), S("system/dept/index")},
         D::systemDepartments,
         S("system:dept:list"),
         writes(S("system:dept"), false)},
        {{S("system_post_management"), S("岗位管理"), S("system/post/index")},
         D::systemPosts,
         S("system:post:list"),
         writes(S("system:post"))},
        {{S("system_dictionary_management"), S("字典管理"), S("system/dict/index")},
         D::systemDictionary,
         S("system:dict:list"),
         writes(S("system:dict"))},
        {{S("system_parameter_management"), S("参数设置"), S("system/config/index")},
         D::systemConfig,
         S("system:config:list"),
         writes(S("system:config"))},
        {{S("system_notice_management"), S("通知公告"), S("system/notice/index")},
         D::systemNotices,
         S("system:notice:list"),
         writes(S("system:notice"), false)},
        {{S("system_operation_logs"), S("操作日志"), S("monitor/operlog/index")},
         D::systemOperationLogs,
         S("monitor:operlog:list"),
         {{A::detail, S("monitor:operlog:query")},
          {A::delete_, S("monitor:operlog:remove")},
          {A::export_, S("monitor:operlog:export")}}},
        {{S("system_login_logs"), S("登录日志"), S("monitor/logininfor/index")},
         D::systemLoginLogs,
         S("monitor:logininfor:list"),
         {{A::delete_, S("monitor:logininfor:remove")},
          {A::unlock, S("monitor:logininfor:unlock")},
          {A::export_, S("monitor:logininfor:export")}}},
        {{S("system_file_management"), S("文件管理"), S("system/oss/index")},
         D::systemFiles,
         S("system:oss:list"),
         {{A::delete_, S("system:oss:remove")},
          {A::upload, S("system:oss:upload")},
          {A::download, S("system:oss:download")}}},
        {{S("system_client_management"), S("客户端管理"), S("system/client/index")},
         D::systemClients,
         S("system:client:list"),
         writes(S("system:client"))},
        {{S("system_push_send_records"), S("推送发送记录"), S("system/appPush/index")},
         D::systemPushRecords,
         S("system:appPush:list"),
         {{A::detail, S("system:appPush:list")}}},
    };
    return pages;
}

// Fills the specs directly instead of through feature(). The fields for menu need, menu code,
// domain policy, implicit actions and navigability are not touched and keep the struct's defaults,
// so a change of those defaults changes the system pages as well.
QList<DesktopFeatureSpec> systemEntries()
{
    QList<DesktopFeatureSpec> specs;
    for (const SystemPage &page : systemPages()) {
        DesktopFeatureSpec spec;
        spec.code = page.entry.code;
        spec.title = page.entry.title;
        spec.group = G_SYSTEM;
        // The same suffix rule as in workspaceIdOf(), whose exceptions hold no system code:
        // system_role_management gives system_role_management_workspace.
        spec.workspaceId = page.entry.code + QStringLiteral("_workspace");
        spec.destination = page.destination;
        // Goes by the entry's code back into systemPages() and, as the codes are unique, returns
        // to this same row: system_user_management yields system:user:list.
        const QString listPermission = page.entry.listPermission();
        // Without a list permission the spec keeps an empty permission list rather than a list
        // that holds one empty code.
        if (!listPermission.isEmpty()) {
            spec.permissions = {listPermission};
        }
        spec.actionPermissions = page.actions;
        specs.append(spec);
    }
    return specs;
}

// Form entries never open anything themselves: they only carry the form's workspace and needs.
QList<DesktopFeatureSpec> formEntries()
{
    const auto S = [](const char *text) { return QString::fromUtf8(text); };
    // Takes the workspace id as written, since an id such as project_establish_form does not
    // follow from the code project_establish by the suffix rule. Menu, domain and implicit actions
    // are not parameters, so these fields keep the struct's defaults for every form.
    const auto form = [](const char *code, const char *title, const QString &group, const char *workspaceId,
                         D destination, QStringList permissions, QStringList capabilities, Actions actions) {
        DesktopFeatureSpec spec;
        spec.code = QString::fromUtf8(code);
        spec.title = QString::fromUtf8(title);
        spec.group = group;
        spec.workspaceId = QString::fromUtf8(workspaceId);
        spec.destination = destination;
        spec.permissions = std::move(permissions);
        spec.capabilities = std::move(capabilities);
        spec.actionPermissions = std::move(actions);
        // Keeps the row out of visibleFeatures(). Without it a code such as project_establish,
        // which also has a navigable row, could be listed twice.
        spec.navigable = false;
        return spec;
    };
    return {
        form("todo_apply", "我发起的", G_TASKS, "approval_inbox", D::approvalInbox, {}, {}, {}),
        form("todo_wait", "我的待办", G_TASKS, "approval_inbox", D::approvalInbox, {}, {}, {}),
        form("todo_finish", "我的已办", G_TASKS, "approval_inbox", D::approvalInbox, {}, {}, {}),
        form("todo_copy", "我的抄送", G_TASKS, "approval_inbox", D::approvalInbox, {}, {}, {}),
        form("project_establish", "项目立项", G_PROJECTS, "project_establish_form", D::projectEstablish, {},
             {}, {}),
        form("invoice_apply", "发票申请", G_PROJECTS, "invoice_apply_form", D::invoiceApply, {}, {}, {}),
        form("expense_apply", "报销申请", G_PROJECTS, "expense_apply_form", D::expenseApply, {}, {}, {}),
        form("project_settlement", "项目结算", G_PROJECTS, "project_settlement_workspace",
             D::projectSettlementList, {}, {}, writes(S("erp:projectSettlement"))),
        form("project_cost_entry", "成本录入", G_PROJECTS, "project_cost_entry_form", D::projectCostEntry, {},
             {S("project_cost_entry")}, {}),
        form("warehouse_in_add", "入库申请", G_PRODUCTION, "warehouse_in_form", D::warehouseInbound, {},
             {S("material_issue")}, {}),
        form("warehouse_out_add", "出库申请", G_PRODUCTION, "warehouse_out_form", D::warehouseOutbound, {},
             {S("material_issue")}, {}),
        form("labor_accounting", "用工核算", G_FINANCE, "labor_accounting_form", D::laborAccounting, {},
             {S("production_report")}, {}),
        form("business_dashboard", "经营数据", G_INSIGHTS, "business_dashboard_workspace",
             D::businessDashboard, {S("erp:dashboard:query")}, {}, {}),
    };
}

} // namespace

// The entry does not carry the permission itself. It is looked up on each call, and an entry whose
// code is not in systemPages() yields an empty string.
QString DesktopSystemManagementMenuEntry::listPermission() const
{
    return listPermissionOf(code);
}

QString DesktopSystemManagementMenuEntry::listPermissionOf(const QString &code)
{
    // Compares the code exactly as given, including blanks and case, whereas find() trims first.
    // The permission need not resemble the code: system_file_management gives system:oss:list.
    for (const SystemPage &page : systemPages()) {
        if (page.entry.code == code) {
            return page.listPermission;
        }
    }
    // Empty stands for an unknown code, and systemEntries() tests for it before storing a
    // permission.
    return QString();
}

const QStringList &DesktopFeatureCatalog::sectionTitles()
{
    // This order is set by hand and differs from the order in which the groups first occur in the
    // table, where payments come before production. A new group constant must be added here too,
    // or its title is missing from the list.
    static const QStringList titles = {G_TASKS,    G_PROJECTS, G_PRODUCTION, G_PAYMENTS, G_FINANCE, G_WORKERS,
                                       G_INSIGHTS, G_MESSAGES, G_BASE,       G_WORKFLOW, G_SYSTEM};
    return titles;
}

const QList<DesktopSystemManagementMenuEntry> &DesktopFeatureCatalog::systemManagementEntries()
{
    // Built on the first call from the entry part of each page, in the order of systemPages().
    // Later calls return the same list, so it does not depend on the user's access.
    static const QList<DesktopSystemManagementMenuEntry> entries = [] {
        QList<DesktopSystemManagementMenuEntry> list;
        for (const SystemPage &page : systemPages()) {
            list.append(page.entry);
        }
        return list;
    }();
    return entries;
}

const QList<DesktopFeatureSpec> &DesktopFeatureCatalog::entries()
{
    // The lambda runs once, on the first call, and the language makes other threads that arrive
    // meanwhile wait for it. The table is constant afterwards, so readers need no lock. Access is
    // not considered here; it is applied per call in visibleFeatures().
    static const QList<DesktopFeatureSpec> specs = [] {
        QList<DesktopFeatureSpec> list = fixedEntries();
        list.append(avEntriesWithOwnActions());
        list.append(systemEntries());
        // Forms must come last, because find() stops at the first match. The code invoice_apply
        // thus yields the navigable row with invoice_apply_workspace; with the forms in front it
        // would yield invoice_apply_form and a row that is not navigable.
        list.append(formEntries());
        return list;
    }();
    return specs;
}

// Returns the list by value, form rows included. Qt shares the data until one side changes it, so
// the call is cheap and a caller can alter its copy without touching the table.
QList<DesktopFeatureSpec> DesktopFeatureCatalog::all()
{
    return entries();
}

// Finds a spec whatever the user's access, so a result does not mean that the feature may be
// entered. For a code with several rows only the first is returned, as a copy; a form row behind a
// navigable one has to be picked out of all().
std::optional<DesktopFeatureSpec> DesktopFeatureCatalog::find(const QString &code)
{
    // Only outer blanks are dropped and case still counts: " expense_apply " is found,
    // "Expense_Apply" is not. Blank text becomes empty, which no row has as its code, and gives
    // nullopt.
    const QString wanted = code.trimmed();
    for (const DesktopFeatureSpec &spec : entries()) {
        if (spec.code == wanted) {
            return spec;
        }
    }
    return std::nullopt;
}

// Filters the table for one snapshot and keeps nothing between calls, so a caller must ask again
// once access has changed. The result keeps the table's order, in which the rows of a section are
// not all adjacent: payment_project stands between project rows. Callers that show sections have
// to collect them by group.
QList<DesktopFeatureSpec> DesktopFeatureCatalog::visibleFeatures(const DesktopAccessSnapshot &snapshot)
{
    QList<DesktopFeatureSpec> visible;
    for (const DesktopFeatureSpec &spec : entries()) {
        // The flag is tested first, so canEnter() is not asked about form rows.
        if (spec.navigable && spec.canEnter(snapshot)) {
            visible.append(spec);
        }
    }
    return visible;
}
