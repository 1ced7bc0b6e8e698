/*
 * Turns the service's JSON replies into the value types of the invoice application list, its
 * totals, its detail and its issuer options. Values are kept as text, with no number or date
 * parsing; the one exception is the exactness flag of the totals. Strictness depends on the data:
 * a row without an id, a malformed detail list or an incomplete issuer option throws FormatError,
 * while an issuer total that is no object is passed over. summaryItems then splits a row's joined
 * summaries back into one entry per invoice line.
 */
#include "features/invoices/desktop_invoice_apply_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The blanks belong to the separator, so "A/B" stays one piece while "A / B" gives two.
const QString summarySeparator = QStringLiteral(" / ");

// The key's summary ("<key>Summary") unless it is empty, else the plain key.
QString summaryText(const JsonFields &fields, const char *summaryKey, const char *plainKey)
{
    // A summary made of blanks is not empty and is kept.
    const QString summary = fields.text(summaryKey);
    return summary.isEmpty() ? fields.text(plainKey) : summary;
}

// The summaries of a row can differ in length, so an index past the end gives an empty text
// instead of reading out of bounds.
QString pieceAt(const QStringList &pieces, qsizetype index)
{
    return index < pieces.size() ? pieces.at(index) : QString();
}

// The elements of a detail list as objects; none when the key is missing or null.
template <typename Record, typename Read>
QList<Record> detailList(const Json &detail, const char *key, const QString &listMalformed,
                         const QString &elementMalformed, Read read)
{
    const Json &value = JsonFields::member(detail, key);
    QList<Record> records;
    if (value.is_null()) {
        return records;
    }
    if (!value.is_array()) {
        throw FormatError(listMalformed);
    }
    records.reserve(qsizetype(value.size()));
    for (const Json &element : value) {
        // One bad element fails the whole list: the throw discards the records read so far, and
        // the caller gets no partial list.
        if (!element.is_object()) {
            throw FormatError(elementMalformed);
        }
        records.append(read(JsonFields(element)));
    }
    return records;
}

} // namespace

QStringList splitDesktopInvoiceSummary(const QString &text)
{
    // Empty text gives no pieces at all, and text without the separator gives one.
    return text.split(summarySeparator, Qt::SkipEmptyParts);
}

DesktopInvoiceApplyListRow DesktopInvoiceApplyListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopInvoiceApplyListRow row;
    row.invoiceApplyId = fields.text("invoiceApplyId").trimmed();
    // The id is the one required field, checked after trimming, so an id of blanks is refused too.
    if (row.invoiceApplyId.isEmpty()) {
        throw FormatError(QStringLiteral("发票申请列表行缺少 invoiceApplyId"));
    }
    row.applyType = fields.text("applyType");
    row.createByName = fields.text("createByName");
    row.createTime = fields.text("createTime");
    row.invoiceTitle = fields.text("invoiceTitle");
    row.taxNo = fields.text("taxNo");
    row.invoiceIssuerName = fields.text("invoiceIssuerName");
    row.invoiceAmount = fields.text("invoiceAmount");
    row.approveStatus = fields.text("approveStatus");
    row.projectNames = fields.text("projectNames");
    row.invoiceItemSummary = summaryText(fields, "invoiceItemSummary", "invoiceItem");
    row.invoiceTypeSummary = summaryText(fields, "invoiceTypeSummary", "invoiceType");
    row.invoiceStageSummary = summaryText(fields, "invoiceStageSummary", "invoiceStage");
    row.taxRateSummary = summaryText(fields, "taxRateSummary", "taxRate");
    // No fallback to invoiceAmount here, since that is the amount of the whole application;
    // summaryItems uses it just when there is a single line.
    row.invoiceAmountSummary = fields.text("invoiceAmountSummary");
    return row;
}

QList<DesktopInvoiceApplySummaryItem> DesktopInvoiceApplyListRow::summaryItems() const
{
    const QStringList items = splitDesktopInvoiceSummary(invoiceItemSummary);
    const QStringList types = splitDesktopInvoiceSummary(invoiceTypeSummary);
    const QStringList stages = splitDesktopInvoiceSummary(invoiceStageSummary);
    const QStringList rates = splitDesktopInvoiceSummary(taxRateSummary);
    const QStringList amounts = splitDesktopInvoiceSummary(invoiceAmountSummary);
    // The 1 gives even a row without summaries one line. With two items, one tax rate and no
    // amounts, count is 2: the second line has an empty rate, and both amounts stay empty because
    // the row's amount covers the two together.
    const qsizetype count =
        std::max({qsizetype(1), items.size(), types.size(), stages.size(), rates.size(), amounts.size()});
    QList<DesktopInvoiceApplySummaryItem> lines;
    lines.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        DesktopInvoiceApplySummaryItem line;
        line.invoiceItem = pieceAt(items, index);
        line.invoiceType = pieceAt(types, index);
        line.invoiceStage = pieceAt(stages, index);
        line.taxRate = pieceAt(rates, index);
        // A single line is the whole application, so its amount is the row's.
        line.invoiceAmount = index < amounts.size() ? amounts.at(index)
                             : count == 1           ? invoiceAmount
                                                    : QString();
        lines.append(std::move(line));
    }
    return lines;
}

DesktopInvoiceIssuerTotal DesktopInvoiceIssuerTotal::fromJson(const Json &map)
{
    const JsonFields fields(map);
    // Filled by position, so the order must follow the struct's declaration; as the members are
    // all texts, a swap would still compile.
    return DesktopInvoiceIssuerTotal{fields.text("invoiceIssuerId"), fields.text("invoiceIssuerName"),
                                     fields.text("invoiceAmount")};
}

DesktopInvoiceApplyTotals DesktopInvoiceApplyTotals::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopInvoiceApplyTotals totals;
    totals.totalInvoiceAmount = fields.text("totalInvoiceAmount");
    totals.projectReceivableAmount = fields.text("projectReceivableAmount");
    totals.unissuedInvoiceAmount = fields.text("unissuedInvoiceAmount");
    const Json &exact = fields.value("unissuedAmountExact");
    // The type check comes first, so the text "true" or the number 1 leaves the flag false.
    totals.unissuedAmountExact = exact.is_boolean() && exact.get<bool>();
    const Json &issuers = fields.value("invoiceIssuerSummaries");
    // Null leaves issuerTotals empty, and the amounts read above are still returned.
    if (issuers.is_null()) {
        return totals;
    }
    if (!issuers.is_array()) {
        throw FormatError(QStringLiteral("发票汇总响应格式异常"));
    }
    for (const Json &issuer : issuers) {
        if (issuer.is_object()) {
            totals.issuerTotals.append(DesktopInvoiceIssuerTotal::fromJson(issuer));
        }
    }
    return totals;
}

QList<DesktopInvoiceApplyDetailItem> DesktopInvoiceApplyDetailItem::fromDetail(const Json &detail)
{
    return detailList<DesktopInvoiceApplyDetailItem>(
        detail, "items", QStringLiteral("开票明细格式异常"), QStringLiteral("开票明细行格式异常"),
        [](const JsonFields &fields) {
            return DesktopInvoiceApplyDetailItem{fields.text("invoiceItem"),   fields.text("invoiceType"),
                                                 fields.text("invoiceStage"),  fields.text("taxRate"),
                                                 fields.text("invoiceAmount"), fields.text("remark")};
        });
}

QList<DesktopInvoiceApplyDetailProject> DesktopInvoiceApplyDetailProject::fromDetail(const Json &detail)
{
    return detailList<DesktopInvoiceApplyDetailProject>(
        detail, "relationItems", QStringLiteral("关联项目格式异常"), QStringLiteral("关联项目行格式异常"),
        [](const JsonFields &fields) {
            // Positional again: read left to right, then down, the keys follow the member order of
            // the struct.
            return DesktopInvoiceApplyDetailProject{
                fields.text("projectNameSnapshot"),     fields.text("clientNameSnapshot"),
                fields.text("clientPrincipalSnapshot"), fields.text("projectManagerNameSnapshot"),
                fields.text("invoiceStatus"),           fields.text("finalReceivableAmount")};
        });
}

namespace invoicelist {

DesktopInvoiceIssuer DesktopInvoiceIssuer::fromJson(const Json &map)
{
    if (!map.is_object()) {
        throw FormatError(QStringLiteral("开票主体格式异常"));
    }
    const JsonFields fields(map);
    DesktopInvoiceIssuer issuer{fields.text("issuerId").trimmed(), fields.text("issuerName").trimmed()};
    // Both texts are checked after trimming, so an option whose name is just blanks is refused
    // like one without a name.
    if (issuer.issuerId.isEmpty() || issuer.issuerName.isEmpty()) {
        throw FormatError(QStringLiteral("开票主体格式异常"));
    }
    return issuer;
}

} // namespace invoicelist
