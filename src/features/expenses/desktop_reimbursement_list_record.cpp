/*
 * Turns the service's JSON into list rows and supplies what the shared list templates need around
 * them: query defaults, request fields, route texts, record ids and the sort rule. fromJson keeps
 * names, codes and dates as sent; the text and label functions shape them only when a cell is
 * written. The sort rule reads its columns from the column table, which in turn calls the row and
 * label functions here.
 */
#include "features/expenses/desktop_reimbursement_list_record.h"

#include "core/dict/invoice_status_vocabulary.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_sort_clicks.h"
#include "features/expenses/desktop_reimbursement_list_columns.h"

namespace {

// A number or a number's text, exactly; none for anything else.
std::optional<Decimal> listedAmountOf(const Json &value)
{
    // Text is trimmed before parsing, so " 12.50 " reads as 12.50; other kinds of value are left
    // to fromJson.
    if (value.is_string()) {
        return Decimal::parse(JsonText::textOf(value).trimmed());
    }
    return Decimal::fromJson(value);
}

// Compares the trimmed code exactly, case included: " approved " finds its label, while "Approved"
// matches nothing and comes back as it is. A code the service adds later therefore stays readable
// instead of showing as a blank.
QString labelOf(const QString &code, std::initializer_list<std::pair<const char *, const char *>> labels)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    for (const auto &[value, label] : labels) {
        if (trimmed == QLatin1String(value)) {
            return QString::fromUtf8(label);
        }
    }
    return trimmed;
}

} // namespace

DesktopReimbursementRow DesktopReimbursementRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopReimbursementRow row;
    // Trimmed in the same way as detailIdOf trims the detail's id, so padding in either answer
    // does not make one record look like two.
    row.reimbursementId = fields.text("reimbursementId").trimmed();
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.clientNameSnapshot = fields.text("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    row.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    row.reimbursementUserName = fields.text("reimbursementUserName");
    row.reimbursementDate = fields.text("reimbursementDate");
    row.reimbursementAmount = listedAmountOf(fields.value("reimbursementAmount"));
    row.invoiceStatus = fields.text("invoiceStatus");
    row.approveStatus = fields.text("approveStatus");
    return row;
}

QString DesktopReimbursementRow::amountText() const
{
    return reimbursementAmount ? reimbursementAmount->toFixed2() : QStringLiteral("-");
}

QString DesktopReimbursementRow::dayText() const
{
    // Trimming comes first, since a leading blank would otherwise be found at 0 and cut the whole
    // text away.
    QString day = reimbursementDate.trimmed();
    // Both cuts run, the second on what the first left, so the earlier mark decides.
    // "2024-03-05T10:20:00" has its "T" at 10 and becomes "2024-03-05"; a date with neither mark
    // is returned whole.
    for (const QChar cut : {QLatin1Char('T'), QLatin1Char(' ')}) {
        if (const qsizetype at = day.indexOf(cut); at >= 0) {
            day.truncate(at);
        }
    }
    return day;
}

DesktopReimbursementQuery DesktopReimbursementQuery::currentYear(const QDateTime &now)
{
    DesktopReimbursementQuery query = ofYear(now);
    // Set after ofYear, because that call supplies the whole query and this line then changes only
    // the page size.
    query.pageSize = 20;
    return query;
}

// The filters tie request names to members of the query. The reimbursement type is a constant
// instead, so no field of the query can widen the list beyond project reimbursements.
const DesktopListFilterFields<DesktopReimbursementQuery> &DesktopReimbursementQuery::filterFields()
{
    using Query = DesktopReimbursementQuery;
    // The project reimbursements only; this list takes its range under the plain names.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>(
            {{QStringLiteral("reimbursementUserName"), &Query::reimbursementUserName},
             {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
             {QStringLiteral("approveStatus"), &Query::approveStatus}},
            QStringLiteral("reimbursementDate"))
            .sending({{QStringLiteral("reimbursementType"), QStringLiteral("project")}})
            .rangeUnder(QStringLiteral("beginTime"), QStringLiteral("endTime"));
    return fields;
}

PagedListRouteTexts DesktopReimbursementListTraits::routeTexts()
{
    PagedListRouteTexts texts = PagedListRouteTexts::of(
        QStringLiteral("/erp/reimbursement/"), QStringLiteral("reimbursementId"), QStringLiteral("报销"));
    texts.listFailed = QStringLiteral("获取报销列表失败");
    texts.listMalformed = QStringLiteral("报销列表响应格式异常");
    texts.skipsRowsOfNoObject = true;
    texts.summaryRoute = QStringLiteral("summary");
    texts.summarySendsPaging = true;
    texts.summaryKeys = {QStringLiteral("totalAmount"), QStringLiteral("reimbursementAmount"),
                         QStringLiteral("amount"), QStringLiteral("total")};
    texts.summaryFailed = QStringLiteral("获取个人报销汇总失败");
    texts.summaryMalformed = QStringLiteral("个人报销汇总响应格式异常");
    texts.detailFailed = QStringLiteral("获取报销详情失败");
    // The same words as for a failed read, so the user meets one message whether the request
    // failed or its answer was unusable.
    texts.detailMalformed = QStringLiteral("获取报销详情失败");
    texts.detailMismatch = QStringLiteral("报销详情与当前业务单据不一致");
    // Goes with the mismatch text above: a detail naming another record is refused, while one
    // whose id reads as empty through detailIdOf is let through.
    texts.detailAcceptsBlankId = true;
    texts.removeFailed = QStringLiteral("删除报销申请失败");
    texts.removeManyFailed = QStringLiteral("批量删除报销申请失败");
    texts.removeArgument = QStringLiteral("reimbursementId");
    texts.removeManyArgument = QStringLiteral("reimbursementIds");
    texts.removeDropsBlankIds = true;
    return texts;
}

QString DesktopReimbursementListTraits::detailIdOf(const Detail &detail)
{
    // Fields are read only from an object; any other JSON counts as having no id.
    return detail.is_object() ? JsonFields(detail).text("reimbursementId").trimmed() : QString();
}

DesktopListSortRule DesktopReimbursementListTraits::sortRule()
{
    // Takes the full table, approval status included, so the accepted sort names do not depend on
    // whether the user sees that column. The names are collected once and kept.
    static const QStringList columns = DesktopReimbursementListColumns::columnTable().columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QString(),
            .unknownColumnText = QStringLiteral("不支持的报销排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}

QString desktopReimbursementInvoiceStatusLabel(const QString &code)
{
    return InvoiceStatusVocabulary::label(code);
}

QString desktopReimbursementApproveStatusLabel(const QString &code)
{
    // Several codes share a label: "pending" and "approving" read alike, as do "back" and
    // "returned". The label therefore cannot be turned back into its code.
    return labelOf(code, {{"not_submitted", "未提交"},
                          {"pending", "审批中"},
                          {"approving", "审批中"},
                          {"approved", "已通过"},
                          {"rejected", "已驳回"},
                          {"back", "已退回"},
                          {"returned", "已退回"}});
}

QString desktopReimbursementTaskIdOf(const Json &detail)
{
    const JsonFields fields(detail);
    // The second key is read only when optionalText yields no value for the first; the choice is
    // made before trimming.
    const std::optional<QString> task = fields.optionalText("taskId");
    return (task ? *task : fields.text("workflowTaskId")).trimmed();
}
