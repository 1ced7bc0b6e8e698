/*
 * Holds the data side of the wage details: it converts a query to request parameters and to a flat
 * filter map and back, reads rows and summaries from JSON, and resolves dictionary codes to
 * labels. The column table decides which sorts may be sent, and the filter fields decide which
 * members travel and how. Amounts, prices and shift counts stay decimal text, and arithmetic on
 * them goes through `Decimal`. The dictionary functions keep no loaded data themselves; the caller
 * passes in what it has.
 */
#include "features/finance_reports/desktop_financial_wage_models.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"
#include "features/finance_reports/desktop_finance_detail_figures.h"

namespace {

// Also the message for a bad unit price or shift count, since the row reads those through the same
// amount reader.
const QString wageAmountMalformed = QStringLiteral("工资金额格式异常");
const QString wageCountMalformed = QStringLiteral("工资汇总笔数格式异常");

} // namespace

DesktopFinancialWageQuery DesktopFinancialWageQuery::currentYear(const QDateTime &now)
{
    // Names the report day as the starting sort column, so a fresh query is already sorted.
    return ofYear(now, QStringLiteral("reportDate"));
}

const QStringList &DesktopFinancialWageQuery::sortableColumns()
{
    // The table is built without a label lookup because only its column names are needed here. The
    // list is kept, so later calls return the same object.
    static const QStringList columns = DesktopFinanceDetailColumns::wageTable().columns().sortNames();
    return columns;
}

// Shows how each filter is sent. A worker name typed as "abc " goes out as "abc", while an
// employment or scene code marked verbatim keeps its blanks. The range ends and the allowed sort
// columns are attached to the same fields, so `toQueryParameters` needs nothing else.
const DesktopListFilterFields<DesktopFinancialWageQuery> &DesktopFinancialWageQuery::filterFields()
{
    using Query = DesktopFinancialWageQuery;
    // Codes go as they stand: the service compares them exactly.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>(
            {{QStringLiteral("userName"), &Query::userName},
             {QStringLiteral("projectNameSnapshot"), &Query::projectNameSnapshot},
             {QStringLiteral("employmentType"), &Query::employmentType, {}, DesktopListFilterSent::verbatim},
             {QStringLiteral("sceneType"), &Query::sceneType, {}, DesktopListFilterSent::verbatim},
             {QStringLiteral("paymentStatus"), &Query::paymentStatus}})
            .rangeUnder(QStringLiteral("beginDate"), QStringLiteral("endDate"))
            .sortedWithin(sortableColumns());
    return fields;
}

// The counterpart of `fromFilters`: both must use the same keys, so a new filter has to be added
// to each. Paging and sorting are not part of the map and are lost unless the caller keeps them
// separately.
QMap<QString, QString> DesktopFinancialWageQuery::toFilters() const
{
    return {{QStringLiteral("userName"), userName},
            {QStringLiteral("projectNameSnapshot"), projectNameSnapshot},
            {QStringLiteral("employmentType"), employmentType},
            {QStringLiteral("sceneType"), sceneType},
            {QStringLiteral("paymentStatus"), paymentStatus},
            {QStringLiteral("beginDate"), beginTime.value_or(QString())},
            {QStringLiteral("endDate"), endTime.value_or(QString())}};
}

// A key missing from the map reads as an empty text, which means no filter. Page and size are
// taken as given; they are checked only when `toQueryParameters` runs.
DesktopFinancialWageQuery DesktopFinancialWageQuery::fromFilters(const QMap<QString, QString> &filters,
                                                                 int page, int size, QString sort,
                                                                 QString direction)
{
    DesktopFinancialWageQuery query;
    query.pageNum = page;
    query.pageSize = size;
    query.userName = filters.value(QStringLiteral("userName"));
    query.projectNameSnapshot = filters.value(QStringLiteral("projectNameSnapshot"));
    query.employmentType = filters.value(QStringLiteral("employmentType"));
    query.sceneType = filters.value(QStringLiteral("sceneType"));
    query.paymentStatus = filters.value(QStringLiteral("paymentStatus"));
    // Both ends are set even when the map has none: an end that was none before `toFilters` comes
    // back as an empty text, so the two queries do not compare equal.
    query.beginTime = filters.value(QStringLiteral("beginDate"));
    query.endTime = filters.value(QStringLiteral("endDate"));
    query.orderByColumn = std::move(sort);
    query.isAsc = std::move(direction);
    return query;
}

QueryParameters DesktopFinancialWageQuery::toQueryParameters() const
{
    // Throws on invalid paging before a single parameter is produced, so the api never reaches its
    // request with such a query.
    checkFinanceDetailPaging(pageNum, pageSize);
    return filterFields().parameters(*this);
}

DesktopFinancialWageRow DesktopFinancialWageRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopFinancialWageRow row;
    // Blanks are cut before the test, so "  " is refused like a missing id. The controller uses
    // this id to tell rows apart.
    row.itemId = readStringId(fields.value("itemId")).trimmed();
    if (row.itemId.isEmpty()) {
        throw FormatError(QStringLiteral("工资明细缺少 itemId"));
    }
    row.userName = fields.text("userName");
    row.reportDate = fields.text("reportDate");
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.clientNameSnapshot = fields.text("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.paymentStatus = fields.text("paymentStatus");
    // An empty id is accepted here and means no payment application; trimming lets blanks count as
    // empty for `canPay`.
    row.paymentApplyId = readStringId(fields.value("paymentApplyId")).trimmed();
    row.workType = fields.text("workType");
    row.skillLevel = fields.text("skillLevel");
    row.employmentType = fields.text("employmentType");
    row.sceneType = fields.text("sceneType");
    row.normalUnitPrice = financeDetailAmount(fields, "normalUnitPrice", wageAmountMalformed);
    row.overtimeUnitPrice = financeDetailAmount(fields, "overtimeUnitPrice", wageAmountMalformed);
    // Read as an amount and not as a whole count, because a shift count may have a fraction, such
    // as 1.5. An absent one stays none; `shiftCount` turns it into zero only for the sum.
    row.normalShiftCount = financeDetailAmount(fields, "normalShiftCount", wageAmountMalformed);
    row.overtimeShiftCount = financeDetailAmount(fields, "overtimeShiftCount", wageAmountMalformed);
    row.salaryAmount = financeDetailAmount(fields, "salaryAmount", wageAmountMalformed);
    return row;
}

// Adds in decimal, so no binary rounding creeps in: "0.1" and "0.2" give "0.30". A missing count
// adds zero, so "1.5" alone gives "1.50" and two missing ones give "0.00". The texts must be
// numbers, which `fromJson` has checked.
QString DesktopFinancialWageRow::shiftCount() const
{
    const auto shifts = [](const std::optional<QString> &count) {
        return count ? Decimal::fromText(*count) : Decimal::fromUnsigned(0);
    };
    return (shifts(normalShiftCount) + shifts(overtimeShiftCount)).toFixed2();
}

std::optional<QString> DesktopFinancialWageRow::unitPrice() const
{
    // Presence decides, not the amount: a normal price of "0" is returned even beside an overtime
    // price of "30". The overtime price shows only when no normal one was sent, and the result is
    // none without either.
    return normalUnitPrice ? normalUnitPrice : overtimeUnitPrice;
}

bool DesktopFinancialWageRow::canPay() const
{
    return financeDetailPayable(itemId, paymentStatus, paymentApplyId);
}

DesktopFinancialWageSummary DesktopFinancialWageSummary::fromJson(const Json &data)
{
    const JsonFields fields(data);
    DesktopFinancialWageSummary summary;
    // Any malformed figure throws, so totals and counts are shown together or not at all. Missing
    // amounts stay none.
    summary.totalAmount = financeDetailAmount(fields, "totalAmount", wageAmountMalformed);
    summary.paidAmount = financeDetailAmount(fields, "paidAmount", wageAmountMalformed);
    summary.unpaidAmount = financeDetailAmount(fields, "unpaidAmount", wageAmountMalformed);
    summary.workerCount = financeDetailCount(fields, "workerCount", wageCountMalformed);
    summary.itemCount = financeDetailCount(fields, "itemCount", wageCountMalformed);
    summary.projectCount = financeDetailCount(fields, "projectCount", wageCountMalformed);
    return summary;
}

namespace DesktopWageDictionaries {

// The controller makes its holders and starts its loads from this list. A new key also needs a
// type in `typeOf`, or its load fails as an unknown dictionary.
const QStringList &keys()
{
    static const QStringList all{employmentType, sceneType, workType, skillLevel};
    return all;
}

QString typeOf(const QString &key)
{
    if (key == employmentType) {
        return QStringLiteral("erp_employment_type");
    }
    if (key == sceneType) {
        return QStringLiteral("erp_report_scene_type");
    }
    if (key == workType) {
        return QStringLiteral("erp_price_work_type");
    }
    if (key == skillLevel) {
        return QStringLiteral("erp_skill_level");
    }
    // An empty type marks an unknown key; the api's dictionary read turns it into an
    // ArgumentError.
    return {};
}

QList<DesktopWageDictionaryOption> optionsOf(const QHash<QString, QList<DesktopWageDictionaryOption>> &loaded,
                                             const QString &key)
{
    QList<DesktopWageDictionaryOption> options = loaded.value(key);
    // Covers both a dictionary that has not loaded and one that loaded empty. Only the employment
    // type has a built-in list; the other keys stay empty, and their codes are then shown
    // unlabelled.
    if (options.isEmpty() && key == employmentType) {
        options = {{QStringLiteral("long_term"), QStringLiteral("长工"), {}},
                   {QStringLiteral("temporary"), QStringLiteral("散工"), {}}};
    }
    return options;
}

QString labelOf(const QList<DesktopWageDictionaryOption> &options, const QString &value)
{
    // Codes are compared exactly, including case and blanks, and the first match wins when a code
    // appears twice. A code without an option is returned itself, so an unknown one stays visible.
    for (const DesktopWageDictionaryOption &option : options) {
        if (option.value == value) {
            return option.label;
        }
    }
    return value;
}

} // namespace DesktopWageDictionaries
