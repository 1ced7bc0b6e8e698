#include "features/invoices/desktop_invoice_apply_list_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

const QString approveStatusColumn = QStringLiteral("approveStatus");
const QString minimumAmountKey = QStringLiteral("minimumAmount");
const QString maximumAmountKey = QStringLiteral("maximumAmount");

const DesktopListFilterFields<DesktopInvoiceApplyListQuery> &textFilters()
{
    using Query = DesktopInvoiceApplyListQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("applyType"), &Query::applyType},
        {QStringLiteral("projectName"), &Query::projectName},
        {QStringLiteral("invoiceTitle"), &Query::invoiceTitle},
        {QStringLiteral("invoiceIssuerId"), &Query::invoiceIssuerId},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

// The amount as the page context stores it: empty text for none, and back.
std::optional<QString> storedAmount(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::copyWith(const Changes &changes) const
{
    DesktopInvoiceApplyListQuery copy = *this;
    copy.pageNum = changes.pageNum.value_or(pageNum);
    copy.invoiceIssuerId = changes.invoiceIssuerId.value_or(invoiceIssuerId);
    copy.approveStatus = changes.approveStatus.value_or(approveStatus);
    copy.beginTime = changes.beginTime.value_or(beginTime);
    copy.endTime = changes.endTime.value_or(endTime);
    copy.orderByColumn = changes.orderByColumn.value_or(orderByColumn);
    copy.isAsc = changes.isAsc.value_or(isAsc);
    return copy;
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::withPage(int page) const
{
    return copyWith({.pageNum = page});
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::withOrderBy(const QString &column,
                                                                       const QString &direction) const
{
    return copyWith({.pageNum = 1, .orderByColumn = column, .isAsc = direction});
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::withDateRange(std::optional<QString> begin,
                                                                         std::optional<QString> end) const
{
    return copyWith({.pageNum = 1, .beginTime = std::move(begin), .endTime = std::move(end)});
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::withoutApproval() const
{
    if (orderByColumn == approveStatusColumn) {
        return copyWith({.approveStatus = QString(), .orderByColumn = QString(), .isAsc = QString()});
    }
    return copyWith({.approveStatus = QString()});
}

QStringList DesktopInvoiceApplyListQuery::filterKeys()
{
    QStringList keys = textFilters().keys();
    // In the order the filter row shows them: the amounts before the approval status.
    keys.insert(keys.indexOf(QStringLiteral("approveStatus")), maximumAmountKey);
    keys.insert(keys.indexOf(maximumAmountKey), minimumAmountKey);
    return keys;
}

QString DesktopInvoiceApplyListQuery::filterValue(const QString &key) const
{
    if (key == minimumAmountKey) {
        return minimumAmount.value_or(QString());
    }
    if (key == maximumAmountKey) {
        return maximumAmount.value_or(QString());
    }
    return textFilters().value(*this, key);
}

void DesktopInvoiceApplyListQuery::setFilterValue(const QString &key, const QString &value)
{
    if (key == minimumAmountKey) {
        minimumAmount = storedAmount(value);
    } else if (key == maximumAmountKey) {
        maximumAmount = storedAmount(value);
    } else {
        textFilters().set(*this, key, value);
    }
}

QueryParameters DesktopInvoiceApplyListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "applyType", applyType);
    appendTrimmedListParameter(parameters, "projectNameSnapshot", projectName);
    appendTrimmedListParameter(parameters, "invoiceTitle", invoiceTitle);
    appendTrimmedListParameter(parameters, "invoiceIssuerId", invoiceIssuerId);
    appendTrimmedListParameter(parameters, "beginInvoiceAmount", minimumAmount.value_or(QString()));
    appendTrimmedListParameter(parameters, "endInvoiceAmount", maximumAmount.value_or(QString()));
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendDesktopListSortOrLatest(parameters, orderByColumn, isAsc, QStringLiteral("createTime"));
    return parameters;
}

QueryParameters DesktopInvoiceApplyListQuery::toSummaryParameters() const
{
    // The totals cover every page in any order, so neither paging nor sort is sent.
    static const QStringList skipped{QStringLiteral("pageNum"), QStringLiteral("pageSize"),
                                     QStringLiteral("orderByColumn"), QStringLiteral("isAsc")};
    QueryParameters parameters;
    for (auto &parameter : toQueryParameters()) {
        if (!skipped.contains(parameter.first)) {
            parameters.append(std::move(parameter));
        }
    }
    return parameters;
}
