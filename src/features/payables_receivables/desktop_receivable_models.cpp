/*
 * Holds the receivable board's data and the rules around it. A query is changed through copies and
 * becomes request parameters through one filter table; replies become rows, totals and details
 * through the fromJson functions. Those share the helpers at the top, which throw FormatError for
 * a missing identity, a total that is no number or a malformed list, so that a bad reply fails as
 * a whole. Most other fields stay plain text, and the label functions at the end turn them into
 * what the board shows.
 */
#include "features/payables_receivables/desktop_receivable_models.h"

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/money_amount.h"
#include "features/payables_receivables/desktop_receivable_list_columns.h"

#include <algorithm>

namespace {

// The names the amount bounds are stored under; the request uses other names, given beside them in
// filterFields().
const QString receivableMinimumKey = QStringLiteral("minimumAmount");
const QString receivableMaximumKey = QStringLiteral("maximumAmount");

// The fallback key is read only when the first value is null. An empty string counts as a value,
// so "" under key gives "" even if the fallback has text.
QString receivableTextOf(const JsonFields &fields, const char *key, const char *fallback = nullptr)
{
    const Json &value = fields.value(key);
    if (!value.is_null() || !fallback) {
        return fields.text(key);
    }
    return fields.text(fallback);
}

// Gives the trimmed text itself, not the parsed number, so "12.50" keeps its last zero. Parsing
// serves only as the check, and blank becomes "0" before it, as a blank text would otherwise be
// judged as a number.
QString receivableAmountOf(const Json &object, const char *key)
{
    const Json &value = JsonFields::member(object, key);
    const QString text = value.is_null() ? QString() : JsonText::textOf(value).trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("0");
    }
    if (!Decimal::parse(text)) {
        throw FormatError(QStringLiteral("应收汇总金额格式异常"));
    }
    return text;
}

// The objects of a list member (none when missing or null).
QList<Json> receivableListOf(const Json &object, const char *key)
{
    const Json &value = JsonFields::member(object, key);
    QList<Json> elements;
    if (value.is_null()) {
        return elements;
    }
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("应收详情明细格式异常"));
    }
    // One element that is not an object fails the whole list; skipping it would show a detail with
    // entries silently gone.
    for (const Json &element : value) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("应收详情明细项格式异常"));
        }
        elements.append(element);
    }
    return elements;
}

// Trims before the test, so an identity of blanks counts as missing. The caller passes the
// message, which names the record concerned.
QString receivableIdentity(const JsonFields &fields, const char *key, const char *missing)
{
    const QString id = fields.text(key).trimmed();
    if (id.isEmpty()) {
        throw FormatError(QString::fromUtf8(missing));
    }
    return id;
}

} // namespace

DesktopReceivableQuery DesktopReceivableQuery::currentYear(const QDateTime &now)
{
    // The year is taken after conversion to local time, which matters around New Year: 2024-12-31
    // 17:00 UTC is already 2025 at UTC+8, and the range then covers 2025.
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopReceivableQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("createTime");
    query.isAsc = QStringLiteral("descending");
    return query;
}

// Changes the page alone; the other with-functions that alter order or range start from
// withPage(1).
DesktopReceivableQuery DesktopReceivableQuery::withPage(int page) const
{
    DesktopReceivableQuery copy = *this;
    copy.pageNum = page;
    return copy;
}

DesktopReceivableQuery DesktopReceivableQuery::withOrderBy(const QString &column,
                                                           const QString &direction) const
{
    // Another order puts other rows on each page, so the old page number would point at unrelated
    // rows.
    DesktopReceivableQuery copy = withPage(1);
    copy.orderByColumn = column;
    copy.isAsc = direction;
    return copy;
}

// Replaces both bounds together: an absent one clears the bound held before, it does not keep it.
DesktopReceivableQuery DesktopReceivableQuery::withDateRange(std::optional<QString> begin,
                                                             std::optional<QString> end) const
{
    DesktopReceivableQuery copy = withPage(1);
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    return copy;
}

// Page, page size and sort are left as they were; only the two filters are emptied.
DesktopReceivableQuery DesktopReceivableQuery::withoutIssuerAndScope() const
{
    DesktopReceivableQuery copy = *this;
    copy.invoiceIssuerId.clear();
    copy.amountScope.clear();
    return copy;
}

// The one place where a filter is tied to its stored name, member and request name. Keys, reading,
// setting and the request parameters below all go through it, so a new filter is added here once.
const DesktopListFilterFields<DesktopReceivableQuery> &DesktopReceivableQuery::filterFields()
{
    using Query = DesktopReceivableQuery;
    using Fields = DesktopListFilterFields<Query>;
    static const Fields fields =
        Fields{
            {QStringLiteral("projectName"), &Query::projectName},
            {QStringLiteral("invoiceIssuerId"), &Query::invoiceIssuerId},
            {QStringLiteral("invoiceTitle"), &Query::invoiceTitle},
            Fields::absentWhenEmpty(receivableMinimumKey, &Query::minimumAmount,
                                    QStringLiteral("beginInvoiceAmount")),
            Fields::absentWhenEmpty(receivableMaximumKey, &Query::maximumAmount,
                                    QStringLiteral("endInvoiceAmount")),
            {QStringLiteral("receiptStatus"), &Query::receiptStatus},
            {QStringLiteral("amountScope"), &Query::amountScope},
        }
            .sortedBy([](QueryParameters &parameters, const QString &column, const QString &direction) {
                // Whether the sort was written is seen from the list having grown. With column
                // "taxNo" and an empty direction nothing is appended, and the newest-first pair is
                // added instead, so a request always carries a sort.
                const qsizetype before = parameters.size();
                appendDesktopListShortSortPair(parameters, column, direction);
                if (parameters.size() == before) {
                    // A sort that is not whole asks for the newest first.
                    parameters.append({QStringLiteral("orderByColumn"), QStringLiteral("createTime")});
                    // The request uses the short "desc", while the query itself holds
                    // "descending".
                    parameters.append({QStringLiteral("isAsc"), QStringLiteral("desc")});
                }
            });
    return fields;
}

QStringList DesktopReceivableQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopReceivableQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopReceivableQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

QueryParameters DesktopReceivableQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}

// The identity is checked first and is the only field that can be reported missing here; the
// others are taken over without a check of their content, amounts included.
DesktopReceivableRow DesktopReceivableRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopReceivableRow row;
    row.invoiceApplyId = receivableIdentity(fields, "invoiceApplyId", "应收列表行缺少 invoiceApplyId");
    row.invoiceIssuerName = fields.text("invoiceIssuerName");
    // These three summaries fall back to the key of the single value when the reply has null for
    // the summary. The tax rate and amount summaries have no such fallback.
    row.invoiceItemSummary = receivableTextOf(fields, "invoiceItemSummary", "invoiceItem");
    row.invoiceTypeSummary = receivableTextOf(fields, "invoiceTypeSummary", "invoiceType");
    row.invoiceStageSummary = receivableTextOf(fields, "invoiceStageSummary", "invoiceStage");
    row.taxRateSummary = fields.text("taxRateSummary");
    row.invoiceAmountSummary = fields.text("invoiceAmountSummary");
    row.applyType = fields.text("applyType");
    row.invoiceTitle = fields.text("invoiceTitle");
    row.taxNo = fields.text("taxNo");
    row.createTime = fields.text("createTime");
    row.invoiceAmount = fields.text("invoiceAmount");
    row.receivedAmount = fields.text("receivedAmount");
    row.unreceivedAmount = fields.text("unreceivedAmount");
    row.projectNames = fields.text("projectNames");
    row.totalProjectAmount = fields.text("totalProjectAmount");
    row.receiptStatus = fields.text("receiptStatus");
    return row;
}

DesktopReceivableIssuerSummary DesktopReceivableIssuerSummary::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopReceivableIssuerSummary summary;
    summary.invoiceIssuerId = fields.text("invoiceIssuerId");
    summary.invoiceIssuerName = fields.text("invoiceIssuerName");
    // Amounts go through the checking helper, which needs the raw object, while the names are read
    // as plain text.
    summary.invoiceAmount = receivableAmountOf(object, "invoiceAmount");
    summary.receivedAmount = receivableAmountOf(object, "receivedAmount");
    summary.unreceivedAmount = receivableAmountOf(object, "unreceivedAmount");
    return summary;
}

DesktopReceivableSummary DesktopReceivableSummary::fromJson(const Json &object)
{
    DesktopReceivableSummary summary;
    summary.totalProjectAmount = receivableAmountOf(object, "totalProjectAmount");
    summary.invoiceAmount = receivableAmountOf(object, "invoiceAmount");
    // Read for the check alone: a malformed value here still fails the totals, but nothing is kept
    // of it.
    receivableAmountOf(object, "markedReceiptAmount");
    receivableAmountOf(object, "unmarkedReceiptAmount");
    summary.receivedAmount = receivableAmountOf(object, "receivedAmount");
    summary.unreceivedAmount = receivableAmountOf(object, "unreceivedAmount");
    for (const Json &element : receivableListOf(object, "invoiceIssuerSummaries")) {
        summary.invoiceIssuerSummaries.append(DesktopReceivableIssuerSummary::fromJson(element));
    }
    return summary;
}

// Amounts are kept as text without a check, unlike in the totals, so a detail with an odd amount
// can still be opened. totalProjectReceivableAmount() deals with such a text later.
DesktopReceivableDetail DesktopReceivableDetail::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopReceivableDetail detail;
    detail.invoiceApplyId = receivableIdentity(fields, "invoiceApplyId", "应收详情缺少 invoiceApplyId");
    detail.invoiceIssuerName = fields.text("invoiceIssuerName");
    detail.projectNames = fields.text("projectNames");
    detail.applyType = fields.text("applyType");
    detail.invoiceTitle = fields.text("invoiceTitle");
    detail.taxNo = fields.text("taxNo");
    detail.bankName = fields.text("bankName");
    detail.bankAccount = fields.text("bankAccount");
    detail.invoiceAmount = fields.text("invoiceAmount");
    detail.receivedAmount = fields.text("receivedAmount");
    detail.unreceivedAmount = fields.text("unreceivedAmount");
    detail.receiptStatus = fields.text("receiptStatus");
    const Json &pending = fields.value("receiptMarkPending");
    // The type is tested before the value is taken, so the string "true" or the number 1 counts as
    // not pending and get is not called on them.
    detail.receiptMarkPending = pending.is_boolean() && pending.get<bool>();
    for (const Json &element : receivableListOf(object, "items")) {
        const JsonFields item(element);
        // The braces fill the struct by position, and all its members are strings. A changed
        // member order would still compile and put texts into the wrong fields, so both must
        // change together; the same holds for the two lists below.
        detail.items.append({receivableIdentity(item, "invoiceItemId", "应收开票类目缺少 invoiceItemId"),
                             item.text("invoiceItem"), item.text("invoiceAmount"), item.text("invoiceType"),
                             item.text("taxRate"), item.text("remark")});
    }
    for (const Json &element : receivableListOf(object, "relationItems")) {
        const JsonFields item(element);
        detail.relationItems.append(
            {receivableIdentity(item, "relationId", "应收关联项目缺少 relationId"),
             item.text("projectNameSnapshot"), item.text("clientNameSnapshot"),
             item.text("clientPrincipalSnapshot"), item.text("projectManagerNameSnapshot"),
             item.text("finalReceivableAmount"), item.text("invoiceStatus"), item.text("receiptStatus")});
    }
    // Receipt records carry no identity, so an entry with empty fields is accepted.
    for (const Json &element : receivableListOf(object, "receiptRecords")) {
        const JsonFields record(element);
        detail.receiptRecords.append({record.text("receiptAmount"), record.text("receiptDate"),
                                      record.text("createByName"), record.text("remark")});
    }
    return detail;
}

// Blank amounts are skipped, but one unreadable amount gives up the whole sum rather than showing
// a total that is too low. "100.10", "" and "200.25" give "300.35"; with "abc" among them there is
// no result.
std::optional<QString> DesktopReceivableDetail::totalProjectReceivableAmount() const
{
    Decimal sum;
    for (const DesktopReceivableProjectItem &item : relationItems) {
        const QString amount = item.finalReceivableAmount.trimmed();
        if (amount.isEmpty()) {
            continue;
        }
        const std::optional<Decimal> value = Decimal::parse(amount);
        if (!value) {
            return std::nullopt;
        }
        sum += *value;
    }
    // Rounding comes after the adding: 0.004 and 0.004 make 0.008 and show "0.01", where rounding
    // each first would give "0.00".
    return sum.round(2).toFixed(2);
}

DesktopListSortRule desktopReceivableSortRule()
{
    DesktopListSortRule rule;
    // Taken from the column table, so the sortable names follow the columns and need no second
    // list here.
    static const QStringList columns = DesktopReceivableListColumns::columnTable().columns().sortNames();
    rule.columns = columns;
    rule.defaultColumn = QStringLiteral("createTime");
    rule.defaultDirection = QStringLiteral("descending");
    rule.unknownColumnText = QStringLiteral("不支持的应收排序字段");
    rule.cyclesThroughUnsorted = true;
    return rule;
}

namespace DesktopReceivableLabels {

// Blank is settled before the formatter is called, so it gets a trimmed text that is not empty.
QString money(const QString &amount)
{
    const QString trimmed = amount.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    return MoneyAmount::displayText(trimmed);
}

// Trims only to test; surrounding blanks of a text that has content are kept.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Splits the five summaries and joins the pieces of equal position. Items "A / B" with amounts
// "100 / 200" give two lines, the first beginning with "A" and ending in "100", the second
// beginning with "B" and ending in "200".
QStringList invoiceLines(const DesktopReceivableRow &row)
{
    static const DesktopLabelMap types{{QStringLiteral("special"), QStringLiteral("专票")},
                                       {QStringLiteral("normal"), QStringLiteral("普票")},
                                       {QStringLiteral("not_required"), QStringLiteral("无需发票")}};
    static const DesktopLabelMap stages{{QStringLiteral("advance"), QStringLiteral("预付款")},
                                        {QStringLiteral("middle"), QStringLiteral("中期款")},
                                        {QStringLiteral("final"), QStringLiteral("尾款")},
                                        {QStringLiteral("all_issued"), QStringLiteral("全款")}};
    // The blanks belong to the separator, so a name such as "A/B" stays whole.
    const QString separator = QStringLiteral(" / ");
    const QList<QStringList> parts{
        row.invoiceItemSummary.split(separator), row.invoiceTypeSummary.split(separator),
        row.invoiceStageSummary.split(separator), row.taxRateSummary.split(separator),
        row.invoiceAmountSummary.split(separator)};
    // The longest summary sets the number of lines, and starting at 1 gives a row without
    // summaries one line too.
    qsizetype count = 1;
    for (const QStringList &list : parts) {
        count = std::max(count, list.size());
    }
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i) {
        // value(i) gives an empty text past the end, so shorter summaries need no padding;
        // operator[] would not allow that.
        QString amount = parts[4].value(i);
        // Only a single line may borrow the row's whole amount. With several lines it would put
        // the total on one item, so a missing amount there shows "-".
        if (count == 1 && amount.isEmpty()) {
            amount = money(row.invoiceAmount);
        }
        lines.append(QStringList{orDash(parts[0].value(i)), desktopDictionaryLabel(parts[1].value(i), types),
                                 desktopDictionaryLabel(parts[2].value(i), stages),
                                 desktopTaxRateLabel(parts[3].value(i)), orDash(amount)}
                         .join(QStringLiteral(" · ")));
    }
    return lines;
}

} // namespace DesktopReceivableLabels
