/*
 * Derives changed copies of the invoice list query and turns a query into request parameters. The
 * "with" methods hand copyWith a sparse set of changes, which it lays over a copy, so the original
 * stays as it was. Filter access by key and the list parameters both go through one static field
 * table. The totals start from the same list parameters, so both requests carry the same filters.
 */
#include "features/invoices/desktop_invoice_apply_list_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

// Compared case-sensitively with orderByColumn in withoutApproval, so it has to stay the column
// name that a sort by approval status sets.
const QString approveStatusColumn = QStringLiteral("approveStatus");

// In the order the filter row shows them: the amounts before the approval status. Unsorted, the
// newest applications come first.
const DesktopListFilterFields<DesktopInvoiceApplyListQuery> &filterFields()
{
    using Query = DesktopInvoiceApplyListQuery;
    using Fields = DesktopListFilterFields<Query>;
    // Built on the first call and shared afterwards. An entry ties a key to a member; a further
    // text is the name it is sent under, so projectName goes out as projectNameSnapshot.
    static const Fields fields{
        {
            {QStringLiteral("applyType"), &Query::applyType},
            {QStringLiteral("projectName"), &Query::projectName, QStringLiteral("projectNameSnapshot")},
            {QStringLiteral("invoiceTitle"), &Query::invoiceTitle},
            {QStringLiteral("invoiceIssuerId"), &Query::invoiceIssuerId},
            Fields::absentWhenEmpty(QStringLiteral("minimumAmount"), &Query::minimumAmount,
                                    QStringLiteral("beginInvoiceAmount")),
            Fields::absentWhenEmpty(QStringLiteral("maximumAmount"), &Query::maximumAmount,
                                    QStringLiteral("endInvoiceAmount")),
            {QStringLiteral("approveStatus"), &Query::approveStatus},
        },
        QStringLiteral("createTime")};
    return fields;
}

} // namespace

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::copyWith(const Changes &changes) const
{
    DesktopInvoiceApplyListQuery copy = *this;
    copy.pageNum = changes.pageNum.value_or(pageNum);
    copy.invoiceIssuerId = changes.invoiceIssuerId.value_or(invoiceIssuerId);
    copy.approveStatus = changes.approveStatus.value_or(approveStatus);
    // The range ends are optionals inside optionals: an absent outer one keeps the current end,
    // while a present one holding nullopt clears it.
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
    // Both ends count as given here, even when absent, so withDateRange(nullopt, nullopt) removes
    // the range instead of keeping the old one.
    return copyWith({.pageNum = 1, .beginTime = std::move(begin), .endTime = std::move(end)});
}

DesktopInvoiceApplyListQuery DesktopInvoiceApplyListQuery::withoutApproval() const
{
    // A sort by approval status goes together with its direction; under a sort by createTime just
    // the filter is emptied. The page number stays in both cases.
    if (orderByColumn == approveStatusColumn) {
        return copyWith({.approveStatus = QString(), .orderByColumn = QString(), .isAsc = QString()});
    }
    return copyWith({.approveStatus = QString()});
}

QStringList DesktopInvoiceApplyListQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopInvoiceApplyListQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopInvoiceApplyListQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

QueryParameters DesktopInvoiceApplyListQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}

QueryParameters DesktopInvoiceApplyListQuery::toSummaryParameters() const
{
    // The totals cover every page in any order, so neither paging nor sort is sent.
    static const QStringList skipped{QStringLiteral("pageNum"), QStringLiteral("pageSize"),
                                     QStringLiteral("orderByColumn"), QStringLiteral("isAsc")};
    QueryParameters parameters;
    for (auto &parameter : toQueryParameters()) {
        if (!skipped.contains(parameter.first)) {
            // The looped list is a temporary of this call, so its entries can be moved out.
            parameters.append(std::move(parameter));
        }
    }
    return parameters;
}
