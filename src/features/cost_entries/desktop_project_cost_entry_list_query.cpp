/*
 * Builds changed copies of the cost entry query and maps its filters to names. The copying methods
 * go through copyWith, while the filter access by key and the request parameters share one field
 * table, so both work from the same set of filters.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_query.h"

#include "core/list/desktop_list_query_fields.h"

// The year is taken after conversion to local time: 20:00 UTC on 31 December 2024 is already 2025
// at UTC+8.
DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopProjectCostEntryListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    return query;
}

// An absent sort argument keeps the present value, while an empty string overwrites it, which is
// how a sort is cleared.
DesktopProjectCostEntryListQuery
DesktopProjectCostEntryListQuery::copyWith(int page, std::optional<QString> orderBy,
                                           std::optional<QString> direction) const
{
    DesktopProjectCostEntryListQuery copy = *this;
    copy.pageNum = page;
    if (orderBy) {
        copy.orderByColumn = std::move(*orderBy);
    }
    if (direction) {
        copy.isAsc = std::move(*direction);
    }
    return copy;
}

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::withPage(int page) const
{
    return copyWith(page);
}

DesktopProjectCostEntryListQuery DesktopProjectCostEntryListQuery::withOrderBy(const QString &column,
                                                                               const QString &direction) const
{
    return copyWith(1, column, direction);
}

// Unlike the sort in copyWith, an absent end is not kept but clears that side: passing only
// `begin` leaves the range open at its end.
DesktopProjectCostEntryListQuery
DesktopProjectCostEntryListQuery::withDateRange(std::optional<QString> begin,
                                                std::optional<QString> end) const
{
    DesktopProjectCostEntryListQuery copy = copyWith(1);
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    return copy;
}

namespace {

const DesktopListFilterFields<DesktopProjectCostEntryListQuery> &filterFields()
{
    using Query = DesktopProjectCostEntryListQuery;
    // The first text is the key used by filterValue and setFilterValue. The project name has a
    // third element because it is sent under a different name. A new filter needs a line here to
    // be reachable by key.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectName"), &Query::projectName, QStringLiteral("projectNameSnapshot")},
        {QStringLiteral("entryType"), &Query::entryType},
        {QStringLiteral("costType"), &Query::costType},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

} // namespace

QStringList DesktopProjectCostEntryListQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopProjectCostEntryListQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopProjectCostEntryListQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

// The whole query is passed, not just the filters, since paging, range and sort are not in the
// field table.
QueryParameters DesktopProjectCostEntryListQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}
