/*
 * Converts between the service's format and typed reimbursement values: a query becomes request
 * parameters, and JSON objects become rows and summaries. Ids, amounts and counts are checked and
 * fail with a FormatError, while the other texts are taken without a check of their content. The
 * payment and delete rules read the parsed row, and the label functions word its codes and
 * amounts. The sortable names come from the column table, whose cells in turn call these label
 * functions.
 */
#include "features/expenses/desktop_financial_reimbursement_models.h"

#include "core/decimal.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/expenses/desktop_financial_reimbursement_columns.h"

namespace {

const QString moneyMalformed = QStringLiteral("报销金额格式异常");

// The trimmed text form of a money value, none for null; anything that is no finite number fails.
std::optional<QString> financialReimbursementMoney(const JsonFields &fields, const char *key)
{
    const std::optional<QString> text = fields.optionalText(key);
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    // The parse is only a check. The text itself is returned, so " 12.50 " is kept as "12.50" with
    // the service's own digits and trailing zero.
    if (!Decimal::parse(trimmed)) {
        throw FormatError(moneyMalformed);
    }
    return trimmed;
}

} // namespace

DesktopFinancialReimbursementQuery DesktopFinancialReimbursementQuery::currentYear(const QDateTime &now)
{
    return ofYear(now, QStringLiteral("reimbursementDate"));
}

const QStringList &DesktopFinancialReimbursementQuery::sortableColumns()
{
    // Derived from the column table, so the query accepts the same columns that the table offers
    // for sorting. Being local, it is filled on first use.
    static const QStringList columns =
        DesktopFinancialReimbursementColumns::textColumns().columns().sortNames();
    return columns;
}

// Each entry ties a page's filter key to a member and a request name: the value under "project" is
// held in projectNameSnapshot and sent as "projectNameSnapshot". The status pair is fixed rather
// than a filter, so a page cannot widen the request, and it matches the two states canPay() asks
// for.
const DesktopListFilterFields<DesktopFinancialReimbursementQuery> &
DesktopFinancialReimbursementQuery::filterFields()
{
    using Query = DesktopFinancialReimbursementQuery;
    // The completed, approved reimbursements only.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>(
            {{QStringLiteral("project"), &Query::projectNameSnapshot, QStringLiteral("projectNameSnapshot")},
             {QStringLiteral("user"), &Query::reimbursementUserName, QStringLiteral("reimbursementUserName")},
             {QStringLiteral("type"), &Query::reimbursementType, QStringLiteral("reimbursementType")},
             {QStringLiteral("invoice"), &Query::invoiceStatus, QStringLiteral("invoiceStatus")},
             {QStringLiteral("payment"), &Query::paymentStatus, QStringLiteral("paymentStatus")}})
            .sending({{QStringLiteral("status"), QStringLiteral("completed")},
                      {QStringLiteral("approveStatus"), QStringLiteral("approved")}})
            .sortedWithin(sortableColumns());
    return fields;
}

QueryParameters DesktopFinancialReimbursementQuery::toQueryParameters() const
{
    // Both the list and the summary pass through this check. Page 1 with size 1 is the smallest
    // accepted request; no upper limit is set here.
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    return filterFields().parameters(*this);
}

DesktopFinancialReimbursementRow DesktopFinancialReimbursementRow::fromJson(const Json &object)
{
    const JsonFields fields(object);
    DesktopFinancialReimbursementRow row;
    // Trimmed before the test, so an id of blanks counts as missing. A row without an id is
    // refused because the delete addresses the record by it.
    row.id = readStringId(fields.value("reimbursementId")).trimmed();
    if (row.id.isEmpty()) {
        throw FormatError(QStringLiteral("报销明细缺少业务身份"));
    }
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.clientNameSnapshot = fields.text("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.reimbursementUserName = fields.text("reimbursementUserName");
    row.reimbursementDate = fields.text("reimbursementDate");
    row.reimbursementType = fields.text("reimbursementType");
    row.status = fields.text("status");
    row.approveStatus = fields.text("approveStatus");
    row.invoiceStatus = fields.text("invoiceStatus");
    row.paymentStatus = fields.text("paymentStatus");
    // canPay() and canDeleteDetail() test this with isEmpty(), so blanks must be trimmed away here
    // or an unbound row would look bound.
    row.paymentApplyId = readStringId(fields.value("paymentApplyId")).trimmed();
    row.remark = fields.text("remark");
    // A malformed amount fails the whole row rather than becoming none, which is kept for an
    // amount the service did not send.
    row.reimbursementAmount = financialReimbursementMoney(fields, "reimbursementAmount");
    return row;
}

// The two approval states must match exactly, while for the payment any value but "paid" passes,
// an empty one included. A completed, approved, "unpaid" row with paymentApplyId "15" is still
// refused, since it is already bound. The id is tested again because a row can also be built
// without fromJson().
bool DesktopFinancialReimbursementRow::canPay() const
{
    return status == QLatin1String("completed") && approveStatus == QLatin1String("approved") &&
           paymentStatus != QLatin1String("paid") && paymentApplyId.isEmpty() && !id.trimmed().isEmpty();
}

// The approval states are not consulted, so an unpaid, unbound "admin" row can be deletable while
// canPay() is false. A "project" row never is.
bool DesktopFinancialReimbursementRow::canDeleteDetail() const
{
    return !id.trimmed().isEmpty() && reimbursementType == QLatin1String("admin") &&
           paymentStatus != QLatin1String("paid") && paymentApplyId.isEmpty();
}

DesktopFinancialReimbursementSummary DesktopFinancialReimbursementSummary::fromJson(const Json &data)
{
    const JsonFields fields(data);
    DesktopFinancialReimbursementSummary summary;
    summary.totalAmount = financialReimbursementMoney(fields, "totalAmount");
    summary.paidAmount = financialReimbursementMoney(fields, "paidAmount");
    summary.unpaidAmount = financialReimbursementMoney(fields, "unpaidAmount");
    // Without a count the default 0 stands. toLongLong() also returns 0 on failure, so `ok` is
    // what tells a bad text from a real zero: "3.0" fails on `ok`, "-1" on the sign.
    if (const std::optional<QString> count = fields.optionalText("reimbursementCount")) {
        bool ok = false;
        summary.reimbursementCount = count->trimmed().toLongLong(&ok);
        if (!ok || summary.reimbursementCount < 0) {
            throw FormatError(QStringLiteral("报销笔数格式异常"));
        }
    }
    return summary;
}

namespace DesktopFinancialReimbursementLabels {

// Codes are compared exactly, without trimming or case folding, so "Admin" is worded as
// unrecognised.
QString type(const QString &code)
{
    if (code == QLatin1String("project")) {
        return QStringLiteral("项目报销");
    }
    if (code == QLatin1String("admin")) {
        return QStringLiteral("综合报销");
    }
    if (code.isEmpty()) {
        return QStringLiteral("未设置");
    }
    return QStringLiteral("未识别（%1）").arg(code);
}

QString invoice(const QString &code)
{
    if (code == InvoiceStatusVocabulary::uninvoiced) {
        return InvoiceStatusVocabulary::uninvoicedLabel();
    }
    // The code is passed as its own fallback, so a value the vocabulary does not know is shown as
    // it came.
    return InvoiceStatusVocabulary::labelOr(code, code);
}

QString payment(const QString &code)
{
    // A missing status reads as unpaid, in line with canPay(), which does not refuse an empty one.
    if (code.isEmpty() || code == QLatin1String("unpaid")) {
        return QStringLiteral("未付");
    }
    if (code == QLatin1String("paid")) {
        return QStringLiteral("已付");
    }
    return code;
}

QString money(const std::optional<QString> &amount)
{
    // Rows keep amounts as text, so the value is parsed again here; an absent amount and an
    // unreadable one both end as "-". Working on the decimal text, "2.675" gives "2.68", where a
    // binary double holds slightly less and could round down.
    const std::optional<Decimal> value = amount ? Decimal::parse(*amount) : std::nullopt;
    return value ? value->toFixed2() : QStringLiteral("-");
}

QString day(const QString &date)
{
    // Cutting at the blank first and then at "T" gives the same day as dayOf() in the column
    // table, which cuts the other way round; only the "-" for an empty result is added.
    const QString text = date.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString display(const QString &text)
{
    // Trimming serves the test alone, so " A " comes back with its blanks.
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

} // namespace DesktopFinancialReimbursementLabels
