/*
 * Turns the ledger's JSON into rows, totals and payment records, and holds the query fields,
 * routes, sort rule and labels used around them. Rows are read leniently: only the record key is
 * required, and other fields keep whatever text came, to be judged where they are used. Totals are
 * strict, and each must parse as a decimal. The label functions take raw codes and amounts and
 * leave the stored values alone.
 */
#include "features/payables_receivables/desktop_project_payable_models.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/money_amount.h"
#include "features/payables_receivables/desktop_project_payable_list_columns.h"

DesktopProjectPayableQuery DesktopProjectPayableQuery::currentYear(const QDateTime &now)
{
    return ofYear(now, QStringLiteral("businessDate"));
}

const DesktopListFilterFields<DesktopProjectPayableQuery> &DesktopProjectPayableQuery::filterFields()
{
    using Q = DesktopProjectPayableQuery;
    // Built on the first call and shared afterwards; the entries hold member pointers and not
    // values, so one table serves every query object.
    static const DesktopListFilterFields<Q> fields(
        {
            {QStringLiteral("supplierName"), &Q::supplierName},
            {QStringLiteral("payeeName"), &Q::payeeName},
            {QStringLiteral("projectId"), &Q::projectId},
            {QStringLiteral("projectName"), &Q::projectName, QStringLiteral("projectNameSnapshot")},
            {QStringLiteral("invoiceStatus"), &Q::invoiceStatus},
            {QStringLiteral("payableType"), &Q::payableType},
            {QStringLiteral("sourceTypes"), &Q::sourceTypes},
            {QStringLiteral("paymentStatus"), &Q::paymentStatus},
            {QStringLiteral("amountScope"), &Q::amountScope},
        },
        DesktopListSortWords::shortPair);
    return fields;
}

DesktopProjectPayableRow DesktopProjectPayableRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopProjectPayableRow row;
    // Trimmed at the source, because the key is later compared as it stands by the selection and
    // by the controller. A missing or blank key throws, as the row could not be told from others.
    row.recordKey = fields.text("recordKey").trimmed();
    if (row.recordKey.isEmpty()) {
        throw FormatError(QStringLiteral("挂账明细列表行缺少 recordKey"));
    }
    row.payableType = fields.text("payableType");
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.supplierName = fields.text("supplierName");
    row.payeeName = fields.text("payeeName");
    // The amounts are not checked here: a row with an unreadable unpaid amount still loads and is
    // shown, but isEligible() then refuses it.
    row.paymentAmount = fields.text("paymentAmount");
    row.paidAmount = fields.text("paidAmount");
    row.unpaidAmount = fields.text("unpaidAmount");
    row.businessDate = fields.text("businessDate");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.paymentStatus = fields.text("paymentStatus");
    row.paymentApplyId = fields.text("paymentApplyId");
    row.remark = fields.text("remark");
    return row;
}

// This is the name by which the selection decides whether rows may be paid together, so a change
// here changes what can be ticked.
QString DesktopProjectPayableRow::payee() const
{
    // Emptiness is told before trimming: a name of blanks is no name, and no supplier stands in.
    return (payeeName.isEmpty() ? supplierName : payeeName).trimmed();
}

QString DesktopProjectPayableRow::title() const
{
    // The first candidate with more than blanks wins and is returned untrimmed. The list holds
    // pointers, so no strings are copied while searching.
    for (const QString *candidate : {&projectNameSnapshot, &payeeName, &supplierName}) {
        if (!candidate->trimmed().isEmpty()) {
            return *candidate;
        }
    }
    return QStringLiteral("挂账详情");
}

namespace {

QString requiredAmount(const JsonFields &fields, const char *key)
{
    // The trimmed text is returned and not the parsed number, so " 12.50 " comes back as "12.50"
    // with its trailing zero. The key goes into the message to tell which total was bad.
    const QString text = fields.text(key).trimmed();
    if (text.isEmpty() || !Decimal::parse(text)) {
        throw FormatError(QStringLiteral("挂账汇总字段 %1 格式异常").arg(QLatin1String(key)));
    }
    return text;
}

} // namespace

DesktopProjectPayableSummary DesktopProjectPayableSummary::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopProjectPayableSummary summary;
    // The first bad amount throws, so a summary with only some totals filled does not get out;
    // readPayableSummary() turns that error into an ApiException.
    summary.totalPayableAmount = requiredAmount(fields, "totalPayableAmount");
    summary.paidAmount = requiredAmount(fields, "paidAmount");
    summary.unpaidAmount = requiredAmount(fields, "unpaidAmount");
    return summary;
}

DesktopProjectPayablePaymentRecord DesktopProjectPayablePaymentRecord::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopProjectPayablePaymentRecord record;
    record.paymentAmount = fields.text("paymentAmount");
    record.applyTime = fields.text("applyTime");
    record.approvedTime = fields.text("approvedTime");
    record.createByName = fields.text("createByName");
    const Json &legacy = fields.value("legacy");
    // Only a JSON true counts: the text "true", the number 1 or an absent field gives false, and
    // the type test keeps get<bool>() away from values that are not booleans.
    record.legacy = legacy.is_boolean() && legacy.get<bool>();
    return record;
}

PagedListRouteTexts DesktopProjectPayableTraits::routeTexts()
{
    // The prefix and the summary route below join to the same path that the API source spells out
    // for its own summary call, and the two failure texts are repeated there too; a change in one
    // place has to be made in the other.
    PagedListRouteTexts texts = PagedListRouteTexts::of(
        QStringLiteral("/erp/purchase/payable/"), QStringLiteral("recordKey"), QStringLiteral("挂账明细"));
    texts.summaryFailed = QStringLiteral("获取挂账明细汇总失败");
    texts.summaryMalformed = QStringLiteral("挂账明细汇总响应格式异常");
    texts.summaryRoute = QStringLiteral("summary");
    texts.summarySendsPaging = true;
    return texts;
}

DesktopListSortRule DesktopProjectPayableTraits::sortRule()
{
    DesktopListSortRule rule;
    // The controller checks a requested column against this list before it drops the selected row,
    // so the names must match the column keys exactly.
    rule.columns = DesktopProjectPayableListColumns::sortNames();
    rule.defaultColumn = QStringLiteral("businessDate");
    rule.defaultDirection = QStringLiteral("descending");
    rule.unknownColumnText = QStringLiteral("不支持的挂账明细排序字段");
    rule.cyclesThroughUnsorted = true;
    return rule;
}

namespace DesktopProjectPayableLabels {

namespace {

QString unknown(const QString &code)
{
    // The raw code stays visible in the label, so "partial" reads "未识别（partial）" and is not
    // mistaken for a known status.
    return QStringLiteral("未识别（%1）").arg(code);
}

} // namespace

QString typeLabel(const QString &code)
{
    if (code == QLatin1String("project")) {
        return QStringLiteral("项目挂账");
    }
    if (code == QLatin1String("admin")) {
        return QStringLiteral("综合挂账");
    }
    // Blanks count as not set here, while paymentStatusLabel() accepts only a truly empty code as
    // unpaid and reports blanks as unknown.
    return code.trimmed().isEmpty() ? QStringLiteral("未设置") : unknown(code);
}

QString paymentStatusLabel(const QString &code)
{
    if (code.isEmpty() || code == QLatin1String("unpaid")) {
        return QStringLiteral("未付清");
    }
    if (code == QLatin1String("paid")) {
        return QStringLiteral("已付清");
    }
    return unknown(code);
}

QString money(const QString &amount)
{
    const QString trimmed = amount.trimmed();
    // A blank amount is answered here and does not reach the formatter; it shows as zero, although
    // the stored text stays blank.
    if (trimmed.isEmpty()) {
        return QStringLiteral("0.00");
    }
    return MoneyAmount::displayText(trimmed);
}

QString date(const QString &businessDate)
{
    // Ten characters are the date part of an ISO timestamp (yyyy-MM-dd), so the time after them is
    // cut off; a shorter text is shown whole.
    return businessDate.size() < 10 ? businessDate : businessDate.left(10);
}

bool isPositive(const QString &amount)
{
    // Text that does not parse gives no value and so counts as not positive: "0.01" is true, while
    // "0.00", "-1" and "abc" are all false.
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value && !value->isZero() && !value->isNegative();
}

} // namespace DesktopProjectPayableLabels
