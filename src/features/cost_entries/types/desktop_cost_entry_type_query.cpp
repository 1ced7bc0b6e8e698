/*
 * Holds the list's paging, filters and sort, and turns them into request parameters. One table of
 * filter fields ties each key to its member, and the key list, reading, writing and the parameters
 * all go through it, so a new filter is entered once there. The query is checked only in
 * toQueryParameters; the copying methods and setFilterValue accept whatever they are given.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_query.h"

#include "core/errors.h"
#include "core/list/desktop_list_query_fields.h"

namespace {

// Member pointers rather than values are stored, so the one static table serves every query
// object, for reading and for writing.
const DesktopListFilterFields<DesktopCostEntryTypeQuery> &typeFilterFields()
{
    using Query = DesktopCostEntryTypeQuery;
    using Fields = DesktopListFilterFields<Query>;
    // The codes and the name as chosen or typed; the sort only whole, and the query's check has
    // refused any other column or direction.
    static const Fields fields =
        Fields{
            {QStringLiteral("typeName"), &Query::typeName, {}, DesktopListFilterSent::verbatim},
            {QStringLiteral("entryType"), &Query::entryType, {}, DesktopListFilterSent::verbatim},
            {QStringLiteral("status"), &Query::status, {}, DesktopListFilterSent::verbatim},
        }
            .sortedWithin(Query::sortColumns());
    return fields;
}

} // namespace

const QStringList &DesktopCostEntryTypeQuery::sortColumns()
{
    static const QStringList columns{QStringLiteral("typeName"), QStringLiteral("sortOrder")};
    return columns;
}

DesktopCostEntryTypeQuery DesktopCostEntryTypeQuery::copyWith(const Changes &changes) const
{
    // A given but empty text replaces the old one: a status of "" clears that filter, while a
    // status left out keeps it. The page number stays too unless it is given, so a caller that
    // changes a filter and wants the first page must also pass pageNum 1.
    DesktopCostEntryTypeQuery query = *this;
    query.pageNum = changes.pageNum.value_or(pageNum);
    query.pageSize = changes.pageSize.value_or(pageSize);
    query.typeName = changes.typeName.value_or(typeName);
    query.entryType = changes.entryType.value_or(entryType);
    query.status = changes.status.value_or(status);
    query.orderByColumn = changes.orderByColumn.value_or(orderByColumn);
    query.isAsc = changes.isAsc.value_or(isAsc);
    return query;
}

DesktopCostEntryTypeQuery DesktopCostEntryTypeQuery::withPage(int page) const
{
    DesktopCostEntryTypeQuery query = *this;
    query.pageNum = page;
    return query;
}

DesktopCostEntryTypeQuery DesktopCostEntryTypeQuery::withOrderBy(const QString &column,
                                                                 const QString &direction) const
{
    DesktopCostEntryTypeQuery query = *this;
    query.orderByColumn = column;
    query.isAsc = direction;
    return query;
}

QStringList DesktopCostEntryTypeQuery::filterKeys()
{
    return typeFilterFields().keys();
}

QString DesktopCostEntryTypeQuery::filterValue(const QString &key) const
{
    return typeFilterFields().value(*this, key);
}

void DesktopCostEntryTypeQuery::setFilterValue(const QString &key, const QString &value)
{
    typeFilterFields().set(*this, key, value);
}

QueryParameters DesktopCostEntryTypeQuery::toQueryParameters() const
{
    // Both numbers start at 1. A page size of 0 is refused here as well, under the argument name
    // "pageNum".
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    // An empty column means unsorted and passes. Column and direction are checked apart, so
    // "typeName" with an empty direction is no error; such a half sort is left out of the
    // parameters instead.
    if (!orderByColumn.isEmpty() && !sortColumns().contains(orderByColumn)) {
        throw ArgumentError(QStringLiteral("orderByColumn"), QStringLiteral("不支持的排序列"), orderByColumn);
    }
    if (!isAsc.isEmpty() && isAsc != QLatin1String("ascending") && isAsc != QLatin1String("descending")) {
        throw ArgumentError(QStringLiteral("isAsc"), QStringLiteral("排序方向无效"), isAsc);
    }
    return typeFilterFields().parameters(*this);
}
