/*
 * Translates the notice filters into display labels and into the query parameters sent to the
 * service. The read state and notice type filters are mapped by switches, the business types by
 * one table that serves lookup, listing and query building alike. Choosing everything, or no
 * business type, adds no parameter at all, so the service gets no restriction from that filter.
 * The order of the table matters: it carries the lookup by number, the order of the choices and
 * the order of the values in the query.
 */
#include "features/messages/work_notice_filter.h"

#include <QtCore/QStringList>

namespace {

// Both pointers refer to string literals, which live as long as the program, so entries can be
// copied or referenced freely.
struct BusinessTypeEntry
{
    WorkNoticeBusinessTypeFilter filter;
    const char16_t *label;
    const char *value;
};

// The row at index n must belong to the enumerator whose number is n, because entryOf uses that
// number as the index. A new business type therefore needs its row at the matching place; a
// swapped pair would exchange labels and values without an error.
const BusinessTypeEntry businessTypes[] = {
    {WorkNoticeBusinessTypeFilter::project, u"项目立项", "project"},
    {WorkNoticeBusinessTypeFilter::projectSettlement, u"项目结算", "project_settlement"},
    {WorkNoticeBusinessTypeFilter::invoiceApply, u"发票申请", "invoice_apply"},
    {WorkNoticeBusinessTypeFilter::projectPayment, u"项目付款", "project_payment"},
    {WorkNoticeBusinessTypeFilter::projectCostEntry, u"成本录入", "project_cost_entry"},
    {WorkNoticeBusinessTypeFilter::receivableReceiptMark, u"标记回款", "receivable_receipt_mark"},
    {WorkNoticeBusinessTypeFilter::adminPayment, u"综合付款", "admin_payment"},
    {WorkNoticeBusinessTypeFilter::reimbursement, u"报销申请", "reimbursement"},
    {WorkNoticeBusinessTypeFilter::materialIssue, u"出入库申请", "material_issue"},
    {WorkNoticeBusinessTypeFilter::productionReport, u"用工申请", "production_report"},
    {WorkNoticeBusinessTypeFilter::inventoryLedger, u"库存流水", "inventory_ledger"},
    {WorkNoticeBusinessTypeFilter::workerWagePayment, u"工资批量付款", "worker_wage_payment"},
    {WorkNoticeBusinessTypeFilter::workerPerformancePayment, u"绩效批量付款", "worker_performance_payment"},
    {WorkNoticeBusinessTypeFilter::reimbursementPayment, u"报销批量付款", "reimbursement_payment"},
    {WorkNoticeBusinessTypeFilter::supplierPayablePayment, u"挂账批量付款", "supplier_payable_payment"},
};

// Requires an enumerator that has a row in the table; the number is used as it is.
const BusinessTypeEntry &entryOf(WorkNoticeBusinessTypeFilter filter)
{
    return businessTypes[int(filter)];
}

} // namespace

const QList<WorkNoticeFilter> &allWorkNoticeFilters()
{
    static const QList<WorkNoticeFilter> filters{WorkNoticeFilter::all, WorkNoticeFilter::pending,
                                                 WorkNoticeFilter::unread, WorkNoticeFilter::read};
    return filters;
}

// The switch has no default, so a compiler can warn when a new enumerator lacks its case. The
// return after it serves only numbers outside the enum.
QString workNoticeFilterLabel(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::all:
        return QStringLiteral("全部");
    case WorkNoticeFilter::pending:
        return QStringLiteral("待处理");
    case WorkNoticeFilter::unread:
        return QStringLiteral("未读");
    case WorkNoticeFilter::read:
        return QStringLiteral("已读");
    }
    return {};
}

// "pending" is a question of status, while "unread" and "read" are the two values of one flag, so
// they go out under different keys.
QueryParameters workNoticeFilterQueryParameters(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::all:
        return {};
    case WorkNoticeFilter::pending:
        return {{QStringLiteral("status"), QStringLiteral("pending")}};
    case WorkNoticeFilter::unread:
        return {{QStringLiteral("readFlag"), QStringLiteral("0")}};
    case WorkNoticeFilter::read:
        return {{QStringLiteral("readFlag"), QStringLiteral("1")}};
    }
    return {};
}

const QList<WorkNoticeTypeFilter> &allWorkNoticeTypeFilters()
{
    static const QList<WorkNoticeTypeFilter> filters{
        WorkNoticeTypeFilter::all, WorkNoticeTypeFilter::approval, WorkNoticeTypeFilter::erpWarning,
        WorkNoticeTypeFilter::workerManagement};
    return filters;
}

QString workNoticeTypeFilterLabel(WorkNoticeTypeFilter filter)
{
    switch (filter) {
    case WorkNoticeTypeFilter::all:
        return QStringLiteral("全部类型");
    case WorkNoticeTypeFilter::approval:
        return QStringLiteral("审批通知");
    case WorkNoticeTypeFilter::erpWarning:
        return QStringLiteral("业务预警");
    case WorkNoticeTypeFilter::workerManagement:
        return QStringLiteral("工人管理");
    }
    return {};
}

// An empty optional means no restriction, which keeps "all" apart from a real type value.
std::optional<QString> workNoticeTypeFilterValue(WorkNoticeTypeFilter filter)
{
    switch (filter) {
    case WorkNoticeTypeFilter::all:
        return std::nullopt;
    case WorkNoticeTypeFilter::approval:
        return QStringLiteral("approval");
    case WorkNoticeTypeFilter::erpWarning:
        return QStringLiteral("erp_warning");
    case WorkNoticeTypeFilter::workerManagement:
        return QStringLiteral("worker_management");
    }
    return std::nullopt;
}

// Relies on workNoticeTypeFilterValue for the choice, so a new type has to be added only there to
// reach the query.
QueryParameters workNoticeTypeFilterQueryParameters(WorkNoticeTypeFilter filter)
{
    if (const std::optional<QString> value = workNoticeTypeFilterValue(filter)) {
        return {{QStringLiteral("noticeType"), *value}};
    }
    return {};
}

// The lambda runs once, on the first call, and takes the order from the table; a new row shows up
// among the choices without a change here.
const QList<WorkNoticeBusinessTypeFilter> &allWorkNoticeBusinessTypeFilters()
{
    static const QList<WorkNoticeBusinessTypeFilter> filters = [] {
        QList<WorkNoticeBusinessTypeFilter> result;
        for (const BusinessTypeEntry &entry : businessTypes) {
            result.append(entry.filter);
        }
        return result;
    }();
    return filters;
}

// The label has no stored length; fromUtf16 reads up to the terminating zero of the literal.
QString workNoticeBusinessTypeFilterLabel(WorkNoticeBusinessTypeFilter filter)
{
    return QString::fromUtf16(entryOf(filter).label);
}

QString workNoticeBusinessTypeFilterValue(WorkNoticeBusinessTypeFilter filter)
{
    return QString::fromLatin1(entryOf(filter).value);
}

QueryParameters workNoticeBusinessTypeQueryParameters(const QSet<WorkNoticeBusinessTypeFilter> &filters)
{
    // Without this return an empty selection would send "businessType" with an empty value instead
    // of leaving the key out.
    if (filters.isEmpty()) {
        return {};
    }
    QStringList values;
    // Walks the table and not the set, because a QSet has no dependable order. Selecting
    // reimbursement and project gives "project,reimbursement" however they were inserted, so equal
    // selections produce equal queries.
    for (const BusinessTypeEntry &entry : businessTypes) {
        if (filters.contains(entry.filter)) {
            values.append(QString::fromLatin1(entry.value));
        }
    }
    return {{QStringLiteral("businessType"), values.join(QLatin1Char(','))}};
}
