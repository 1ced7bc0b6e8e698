/*
 * Turns a tree of menu routes into the set of feature codes it grants. resolve hands each top
 * route to visit, which walks depth first and asks featureOf for the code of every route it does
 * not skip. featureOf mostly relies on the component table, which is built once from avEntries and
 * a fixed list. Two cases are decided by the route's path instead: the component shared by the
 * worker pages, and the project form when its component is missing or not in the table.
 */
#include "shell/navigation/desktop_menu_resolver.h"

namespace {

// Builds the table by feeding avEntries first and the fixed pairs second through put. A component
// added to both lists would therefore take its code from the fixed list.
DesktopMenuResolver::ComponentFeatures buildComponentFeatures()
{
    DesktopMenuResolver::ComponentFeatures pairs;
    // Keeps each component unique: a repeated one gets the new code but stays at its old position,
    // and only an unknown one is appended. Lookups stop at the first match, so a plain append
    // would let the older code win.
    const auto put = [&pairs](const QString &component, const QString &code) {
        for (auto &pair : pairs) {
            if (pair.first == component) {
                pair.second = code;
                return;
            }
        }
        pairs.append({component, code});
    };
    for (const AvDesktopMenuEntry &entry : DesktopMenuResolver::avEntries()) {
        put(entry.component, entry.code);
    }
    // Component on the left, feature code on the right. Several components may share a code:
    // offset-dashboard2 and offset-dashboard3 both give av_offset_dashboard, as the entry for
    // av/offset-dashboard/index does. The component erp/worker/index is absent on purpose of the
    // lookup, since it alone cannot tell which worker page is meant; featureOf handles it.
    static const char *const fixed[][2] = {
        {"av/offset-dashboard2/index", "av_offset_dashboard"},
        {"av/offset-dashboard3/index", "av_offset_dashboard"},
        {"erp/project/index", "project_establish"},
        {"erp/project/payment/index", "payment_project"},
        {"erp/admin/payment/index", "payment_general"},
        {"av/admin/payment/index", "av_payment_general"},
        {"erp/finance/invoice/index", "invoice_apply"},
        {"erp/reimbursement/index", "expense_apply"},
        {"erp/project/settlement", "project_settlement"},
        {"erp/project/cost-entry/index", "project_cost_entry"},
        {"erp/project/performance/index", "personal_performance"},
        {"erp/production/material-issue/index", "material_issue"},
        {"erp/production/inventory/index", "inventory"},
        {"erp/purchase/payable/index", "project_payable"},
        {"erp/worker/member-audit", "worker_member_audit"},
        {"erp/worker/profile", "worker_profiles"},
        {"erp/worker/attendance", "worker_attendance"},
        {"erp/worker/clock-site", "worker_clock_sites"},
        {"erp/production/report/index", "labor_accounting"},
        {"erp/finance/receivable/index", "receivable_dashboard"},
        {"erp/finance/payable/index", "expenditure_dashboard"},
        {"erp/finance/reimbursement/index", "reimbursement_details"},
        {"erp/finance/performance/index", "performance_details"},
        {"erp/finance/wage/index", "wage_details"},
        {"erp/dashboard/index", "business_dashboard"},
        {"erp/dashboard/customer/index", "customer_ranking"},
        {"erp/warningRule/index", "warning_configuration"},
        {"workflow/category/index", "workflow_category"},
        {"workflow/spel/index", "workflow_spel"},
        {"workflow/processDefinition/index", "workflow_definition"},
        {"erp/base/ratio/index", "base_ratio"},
        {"erp/base/supplier/index", "base_supplier"},
        {"erp/base/material/index", "base_material_standard"},
        {"erp/base/invoice-profile/index", "base_invoice_profile"},
        {"erp/base/invoice-item/index", "base_invoice_item"},
        {"erp/base/invoice-issuer/index", "base_invoice_issuer"},
        {"erp/base/cost-entry-type/index", "base_cost_entry_type"},
        {"erp/base/labor-calculation-rule/index", "base_labor_calculation_rule"},
        {"system/user/index", "system_user_management"},
        {"system/role/index", "system_role_management"},
        {"system/menu/index", "system_menu_management"},
        {"system/dept/index", "system_department_management"},
        {"system/post/index", "system_post_management"},
        {"system/dict/index", "system_dictionary_management"},
        {"system/config/index", "system_parameter_management"},
        {"system/notice/index", "system_notice_management"},
        {"monitor/operlog/index", "system_operation_logs"},
        {"monitor/logininfor/index", "system_login_logs"},
        {"system/oss/index", "system_file_management"},
        {"system/client/index", "system_client_management"},
        {"system/appPush/index", "system_push_send_records"},
    };
    for (const auto &pair : fixed) {
        put(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    }
    return pairs;
}

} // namespace

const QList<AvDesktopMenuEntry> &DesktopMenuResolver::avEntries()
{
    // Each entry starts with its code and ends with its component, and these two feed the
    // component table. All four values are plain text, so swapping them would still compile but
    // break the lookup.
    static const QList<AvDesktopMenuEntry> entries = {
        {QStringLiteral("av_payment_project"), QStringLiteral("项目付款"), QStringLiteral("付款申请"),
         QStringLiteral("av/project/payment/index")},
        {QStringLiteral("av_material_issue"), QStringLiteral("出入库申请"), QStringLiteral("生产管理"),
         QStringLiteral("av/production/material-issue/index")},
        {QStringLiteral("av_labor_accounting"), QStringLiteral("用工核算"), QStringLiteral("财务管理"),
         QStringLiteral("av/production/report/index")},
        {QStringLiteral("av_receivable_dashboard"), QStringLiteral("应收看板"), QStringLiteral("财务管理"),
         QStringLiteral("av/finance/receivable/index")},
        {QStringLiteral("av_expenditure_dashboard"), QStringLiteral("支出看板"), QStringLiteral("财务管理"),
         QStringLiteral("av/finance/payable/index")},
        {QStringLiteral("av_offset_dashboard"), QStringLiteral("同行看板"), QStringLiteral("财务管理"),
         QStringLiteral("av/offset-dashboard/index")},
        {QStringLiteral("av_worker_pre_register"), QStringLiteral("工人预录"), QStringLiteral("工人端管理"),
         QStringLiteral("av/worker/pre-register")},
        {QStringLiteral("av_customer_ranking"), QStringLiteral("客户排名"), QStringLiteral("智慧中台"),
         QStringLiteral("av/dashboard/customer/index")},
        {QStringLiteral("av_business_dashboard"), QStringLiteral("经营数据"), QStringLiteral("智慧中台"),
         QStringLiteral("av/dashboard/index")},
        {QStringLiteral("av_warning_configuration"), QStringLiteral("预警配置"), QStringLiteral("智慧中台"),
         QStringLiteral("av/warningRule/index")},
        {QStringLiteral("av_warning_notifications"), QStringLiteral("预警通知"), QStringLiteral("消息"),
         QStringLiteral("av/warning-notice/index")},
        {QStringLiteral("av_inventory"), QStringLiteral("库存管理"), QStringLiteral("生产管理"),
         QStringLiteral("av/production/inventory/index")},
        {QStringLiteral("av_project_payable"), QStringLiteral("挂账明细"), QStringLiteral("生产管理"),
         QStringLiteral("av/purchase/payable/index")},
        {QStringLiteral("av_wage_details"), QStringLiteral("工资明细"), QStringLiteral("财务管理"),
         QStringLiteral("av/finance/wage/index")},
        {QStringLiteral("av_reimbursement_details"), QStringLiteral("报销明细"), QStringLiteral("财务管理"),
         QStringLiteral("av/finance/reimbursement/index")},
        {QStringLiteral("av_performance_details"), QStringLiteral("绩效明细"), QStringLiteral("财务管理"),
         QStringLiteral("av/finance/performance/index")},
        {QStringLiteral("av_worker_member_audit"), QStringLiteral("工人进场审核"),
         QStringLiteral("工人端管理"), QStringLiteral("av/worker/member-audit")},
        {QStringLiteral("av_worker_profiles"), QStringLiteral("工人档案"), QStringLiteral("工人端管理"),
         QStringLiteral("av/worker/profile")},
        {QStringLiteral("av_worker_attendance"), QStringLiteral("工人打卡记录"), QStringLiteral("工人端管理"),
         QStringLiteral("av/worker/attendance")},
        {QStringLiteral("av_worker_clock_sites"), QStringLiteral("打卡规则 / 打卡点"),
         QStringLiteral("工人端管理"), QStringLiteral("av/worker/clock-site")},
        {QStringLiteral("av_project_establish"), QStringLiteral("项目立项"), QStringLiteral("项目管理"),
         QStringLiteral("av/project/index")},
        {QStringLiteral("av_project_settlement"), QStringLiteral("项目结算"), QStringLiteral("项目管理"),
         QStringLiteral("av/project/settlement")},
        {QStringLiteral("av_invoice_apply"), QStringLiteral("发票申请"), QStringLiteral("项目管理"),
         QStringLiteral("av/finance/invoice/index")},
        {QStringLiteral("av_expense_apply"), QStringLiteral("报销申请"), QStringLiteral("项目管理"),
         QStringLiteral("av/reimbursement/index")},
        {QStringLiteral("av_project_inventory_dashboard"), QStringLiteral("出入库看板"),
         QStringLiteral("项目管理"), QStringLiteral("av/project/inventory-dashboard/index")},
        {QStringLiteral("av_project_cost_entry"), QStringLiteral("成本录入"), QStringLiteral("项目管理"),
         QStringLiteral("av/project/cost-entry/index")},
        {QStringLiteral("av_personal_performance"), QStringLiteral("个人绩效"), QStringLiteral("项目管理"),
         QStringLiteral("av/project/performance/index")},
    };
    return entries;
}

const DesktopMenuResolver::ComponentFeatures &DesktopMenuResolver::componentFeatures()
{
    // Built on the first call and shared afterwards; C++ makes this initialisation thread-safe.
    // The build calls avEntries, so avEntries must not call back into this method.
    static const ComponentFeatures pairs = buildComponentFeatures();
    return pairs;
}

// Scans the table for an exact, case-sensitive match, with no trimming. An empty result means that
// the component is unknown, and featureOf relies on this to go on to the path check.
QString DesktopMenuResolver::featureOfComponent(const QString &component)
{
    for (const auto &pair : componentFeatures()) {
        if (pair.first == component) {
            return pair.second;
        }
    }
    return QString();
}

OrderedTextSet DesktopMenuResolver::resolve(const QList<DesktopMenuRoute> &routes)
{
    // Shared by all the visits, so a feature found under one top route is not added again under
    // another. The codes stand in the order in which the walk first meets them.
    QStringList found;
    for (const DesktopMenuRoute &route : routes) {
        visit(route, found);
    }
    return OrderedTextSet(found);
}

void DesktopMenuResolver::visit(const DesktopMenuRoute &route, QStringList &found)
{
    // Returning here drops the whole subtree: a visible page below a hidden route is not found
    // either. A route without a component compares unequal to the text and passes this test.
    if (route.hidden() || route.external() || route.component() == QStringLiteral("InnerLink")) {
        return;
    }
    const QString feature = featureOf(route);
    // A route without a feature adds nothing, but its children are still visited, so plain
    // grouping routes work. With av/offset-dashboard/index followed by av/offset-dashboard2/index,
    // av_offset_dashboard is added once, at the place of the first.
    if (!feature.isEmpty() && !found.contains(feature)) {
        found.append(feature);
    }
    // Runs after the route's own code is added, so a parent's feature comes before those of its
    // children.
    for (const DesktopMenuRoute &child : route.children()) {
        visit(child, found);
    }
}

QString DesktopMenuResolver::featureOf(const DesktopMenuRoute &route)
{
    const std::optional<QString> &component = route.component();
    // Returns even when the path names no known worker page, so neither the table nor the form
    // path below is tried for this component.
    if (component == QStringLiteral("erp/worker/index")) {
        return legacyWorkerFeature(route.path());
    }
    if (component) {
        const QString feature = featureOfComponent(*component);
        if (!feature.isEmpty()) {
            return feature;
        }
    }
    // Reached only when the route has no component or one that the table does not know; a known
    // component wins over the path.
    if (normalisedPath(route.path()) == QStringLiteral("/feature/project/form")) {
        return QStringLiteral("av_project_establish");
    }
    return QString();
}

// Tells the worker pages apart by the text after the last slash: "/worker/worker-profile" gives
// "worker-profile" and so worker_profiles. A path without a slash is compared whole. A trailing
// slash leaves an empty segment, which matches nothing and gives an empty code.
QString DesktopMenuResolver::legacyWorkerFeature(const QString &path)
{
    const QString segment = path.section(QLatin1Char('/'), -1);
    static const char *const pages[][2] = {
        {"worker-member-audit", "worker_member_audit"},
        {"worker-profile", "worker_profiles"},
        {"worker-attendance", "worker_attendance"},
        {"worker-clock-site", "worker_clock_sites"},
    };
    for (const auto &page : pages) {
        if (segment == QLatin1String(page[0])) {
            return QString::fromUtf8(page[1]);
        }
    }
    return QString();
}

// Trims the path and adds a leading slash where one is missing, so " feature/project/form"
// compares equal to "/feature/project/form". An empty path stays empty instead of becoming "/",
// and a trailing slash is kept, so "/feature/project/form/" does not match in featureOf.
QString DesktopMenuResolver::normalisedPath(const QString &path)
{
    QString normalised = path.trimmed();
    if (!normalised.isEmpty() && !normalised.startsWith(QLatin1Char('/'))) {
        normalised.prepend(QLatin1Char('/'));
    }
    return normalised;
}
