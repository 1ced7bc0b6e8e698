#include "features/cost_entries/types/desktop_cost_entry_type_query.h"

#include "core/errors.h"

namespace {

template <typename Query>
auto *filterField(Query &query, const QString &key)
{
    if (key == QLatin1String("typeName")) {
        return &query.typeName;
    }
    if (key == QLatin1String("entryType")) {
        return &query.entryType;
    }
    if (key == QLatin1String("status")) {
        return &query.status;
    }
    return static_cast<decltype(&query.status)>(nullptr);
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
    return {QStringLiteral("typeName"), QStringLiteral("entryType"), QStringLiteral("status")};
}

QString DesktopCostEntryTypeQuery::filterValue(const QString &key) const
{
    const QString *field = filterField(*this, key);
    return field ? *field : QString();
}

void DesktopCostEntryTypeQuery::setFilterValue(const QString &key, const QString &value)
{
    if (QString *field = filterField(*this, key)) {
        *field = value;
    }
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
    parameters.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    parameters.append({QStringLiteral("pageSize"), QString::number(pageSize)});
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
