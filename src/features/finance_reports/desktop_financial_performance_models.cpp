/*
 * Turns the service's JSON into bonus rows, summary figures and project options, and turns a
 * filter into request parameters. The column table names the sortable columns, the filter fields
 * take their sort limit from those names, and `toQueryParameters` reads a query through the
 * fields. In the other direction each `fromJson` either returns a complete value or throws, so a
 * caller never sees a half-read one.
 */
#include "features/finance_reports/desktop_financial_performance_models.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"
#include "features/finance_reports/desktop_finance_detail_figures.h"

namespace {

// Used by the row and the summary alike, so a bad amount reads the same wherever it turns up.
const QString bonusAmountMalformed = QStringLiteral("绩效金额格式异常");
const QString bonusCountMalformed = QStringLiteral("绩效汇总笔数格式异常");

} // namespace

DesktopFinancialPerformanceQuery DesktopFinancialPerformanceQuery::currentYear(const QDateTime &now)
{
    return ofYear(now);
}

const QStringList &DesktopFinancialPerformanceQuery::sortableColumns()
{
    // Taken from the table's own columns, so the sort names sent cannot drift from the table.
    // Built at the first call; the reference stays valid from then on.
    static const QStringList columns = DesktopFinanceDetailColumns::performanceTable().columns().sortNames();
    return columns;
}

const DesktopListFilterFields<DesktopFinancialPerformanceQuery> &
DesktopFinancialPerformanceQuery::filterFields()
{
    using Query = DesktopFinancialPerformanceQuery;
    // Each entry ties a parameter name to the member it is read from, so a new filter needs its
    // member and a line here. The function-local static is built once, on first use, after
    // `sortableColumns` has filled its own.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>({{QStringLiteral("userName"), &Query::userName},
                                        {QStringLiteral("projectId"), &Query::projectId},
                                        {QStringLiteral("paymentStatus"), &Query::paymentStatus}})
            .rangeUnder(QStringLiteral("beginDate"), QStringLiteral("endDate"))
            .sortedWithin(sortableColumns());
    return fields;
}

QueryParameters DesktopFinancialPerformanceQuery::toQueryParameters() const
{
    checkFinanceDetailPaging(pageNum, pageSize);
    return filterFields().parameters(*this);
}

DesktopFinancialPerformanceRow DesktopFinancialPerformanceRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopFinancialPerformanceRow row;
    // Trimmed before the test, so an id of blanks alone is refused like a missing one. The
    // controller hands this id out as the row's identity, which is why a row cannot go without it.
    row.bonusItemId = readStringId(fields.value("bonusItemId")).trimmed();
    if (row.bonusItemId.isEmpty()) {
        throw FormatError(QStringLiteral("绩效明细缺少 bonusItemId"));
    }
    row.userName = fields.text("userName");
    row.settlementDate = fields.text("settlementDate");
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.clientNameSnapshot = fields.text("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.paymentStatus = fields.text("paymentStatus");
    // May stay empty, unlike the item id. Trimming makes an id of blanks the same as none before
    // `canPay` looks at it.
    row.paymentApplyId = readStringId(fields.value("paymentApplyId")).trimmed();
    row.remark = fields.text("remark");
    row.bonusAmount = financeDetailAmount(fields, "bonusAmount", bonusAmountMalformed);
    return row;
}

bool DesktopFinancialPerformanceRow::canPay() const
{
    return financeDetailPayable(bonusItemId, paymentStatus, paymentApplyId);
}

DesktopFinancialPerformanceSummary DesktopFinancialPerformanceSummary::fromJson(const Json &data)
{
    const JsonFields fields(data);
    DesktopFinancialPerformanceSummary summary;
    // An absent amount stays none and does not turn into zero, so "not sent" can be told from a
    // real 0. One malformed figure throws away the whole summary.
    summary.totalAmount = financeDetailAmount(fields, "totalAmount", bonusAmountMalformed);
    summary.paidAmount = financeDetailAmount(fields, "paidAmount", bonusAmountMalformed);
    summary.unpaidAmount = financeDetailAmount(fields, "unpaidAmount", bonusAmountMalformed);
    summary.workerCount = financeDetailCount(fields, "workerCount", bonusCountMalformed);
    summary.itemCount = financeDetailCount(fields, "itemCount", bonusCountMalformed);
    summary.projectCount = financeDetailCount(fields, "projectCount", bonusCountMalformed);
    return summary;
}

DesktopFinancialPerformanceProject DesktopFinancialPerformanceProject::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopFinancialPerformanceProject project;
    const Json &id = fields.value("projectId");
    // Only a null "projectId" gives way to "id": with just {"id": "7"} the option gets "7", while
    // {"projectId": " ", "id": "7"} keeps the blank text, trims it to nothing and is refused
    // below.
    project.projectId = readStringId(id.is_null() ? fields.value("id") : id).trimmed();
    if (project.projectId.isEmpty()) {
        throw FormatError(QStringLiteral("项目选项缺少 projectId"));
    }
    project.projectName = fields.text("projectName");
    return project;
}
