/*
 * Holds the rules by which the project list's query changes and becomes a request. The changing
 * functions copy the whole query and touch only their own fields, so the original stays as it was.
 * Access by key and the request parameters share one table of text filters.
 */
#include "features/projects/desktop_project_list_query.h"

#include "core/list/desktop_list_query_fields.h"

// The year is padded to four digits to keep the "YYYY" form: 2024 gives "2024-01-01 00:00:00" to
// "2024-12-31 23:59:59", and 987 would give "0987". Page, size and sort keep the defaults of the
// struct.
DesktopProjectListQuery DesktopProjectListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.date().year()).rightJustified(4, QLatin1Char('0'));
    DesktopProjectListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

DesktopProjectListQuery DesktopProjectListQuery::withPage(int page) const
{
    DesktopProjectListQuery copy = *this;
    copy.pageNum = page;
    return copy;
}

// A new order puts other rows on each page, so the old page number would point at an arbitrary
// part of the list.
DesktopProjectListQuery DesktopProjectListQuery::withOrderBy(const QString &column,
                                                             const QString &direction) const
{
    DesktopProjectListQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    copy.pageNum = 1;
    return copy;
}

// Both ends are replaced together: an absent end clears that side, unlike in copyWith, where an
// absent value keeps the field.
DesktopProjectListQuery DesktopProjectListQuery::withDateRange(std::optional<QString> begin,
                                                               std::optional<QString> end) const
{
    DesktopProjectListQuery copy = *this;
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    copy.pageNum = 1;
    return copy;
}

// An empty string is a given value and clears its filter; only nullopt keeps it. On page 3, a
// change with just projectName "" drops the name filter and stays on page 3, so a caller that
// changes filters should set pageNum to 1 as well. Fields not in Changes, such as the date range
// and the sort, carry over.
DesktopProjectListQuery DesktopProjectListQuery::copyWith(const Changes &changes) const
{
    DesktopProjectListQuery copy = *this;
    copy.pageNum = changes.pageNum.value_or(pageNum);
    copy.pageSize = changes.pageSize.value_or(pageSize);
    copy.projectName = changes.projectName.value_or(projectName);
    copy.clientName = changes.clientName.value_or(clientName);
    copy.approveStatus = changes.approveStatus.value_or(approveStatus);
    copy.invoiceStatus = changes.invoiceStatus.value_or(invoiceStatus);
    copy.receiptStatus = changes.receiptStatus.value_or(receiptStatus);
    return copy;
}

namespace {

// The single list of text filters behind filterKeys(), filterValue(), setFilterValue() and
// toQueryParameters(). A new text filter needs its row here, or none of the four will know it.
const DesktopListFilterFields<DesktopProjectListQuery> &filterFields()
{
    using Query = DesktopProjectListQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectNo"), &Query::projectNo},
        {QStringLiteral("projectName"), &Query::projectName},
        {QStringLiteral("clientName"), &Query::clientName},
        {QStringLiteral("projectStatus"), &Query::projectStatus},
        {QStringLiteral("projectStatusScope"), &Query::projectStatusScope},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("receiptStatus"), &Query::receiptStatus},
    };
    return fields;
}

} // namespace

QStringList DesktopProjectListQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopProjectListQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopProjectListQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

// The whole query is passed, as paging, date range and sort have no row in the table.
QueryParameters DesktopProjectListQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}
