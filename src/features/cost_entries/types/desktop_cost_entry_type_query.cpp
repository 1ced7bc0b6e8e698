#include "features/cost_entries/types/desktop_cost_entry_type_query.h"

#include "core/errors.h"
#include "core/list/desktop_list_query_fields.h"

namespace {

const DesktopListFilterFields<DesktopCostEntryTypeQuery> &typeFilterFields()
{
    using Query = DesktopCostEntryTypeQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("typeName"), &Query::typeName},
        {QStringLiteral("entryType"), &Query::entryType},
        {QStringLiteral("status"), &Query::status},
    };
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
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
    if (!orderByColumn.isEmpty() && !sortColumns().contains(orderByColumn)) {
        throw ArgumentError(QStringLiteral("orderByColumn"), QStringLiteral("不支持的排序列"), orderByColumn);
    }
    if (!isAsc.isEmpty() && isAsc != QLatin1String("ascending") && isAsc != QLatin1String("descending")) {
        throw ArgumentError(QStringLiteral("isAsc"), QStringLiteral("排序方向无效"), isAsc);
    }
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    if (!typeName.isEmpty()) {
        parameters.append({QStringLiteral("typeName"), typeName});
    }
    if (!entryType.isEmpty()) {
        parameters.append({QStringLiteral("entryType"), entryType});
    }
    if (!status.isEmpty()) {
        parameters.append({QStringLiteral("status"), status});
    }
    if (!orderByColumn.isEmpty() && !isAsc.isEmpty()) {
        parameters.append({QStringLiteral("orderByColumn"), orderByColumn});
        parameters.append({QStringLiteral("isAsc"), isAsc});
    }
    return parameters;
}
