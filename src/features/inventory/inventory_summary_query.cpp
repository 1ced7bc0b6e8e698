#include "features/inventory/inventory_summary_query.h"

#include "core/list/desktop_list_query_fields.h"

QStringList InventorySummaryQuery::filterKeys()
{
    return {QStringLiteral("materialName")};
}

QString InventorySummaryQuery::filterValue(const QString &key) const
{
    return key == QLatin1String("materialName") ? materialName : QString();
}

void InventorySummaryQuery::setFilterValue(const QString &key, const QString &value)
{
    if (key == QLatin1String("materialName")) {
        materialName = value.trimmed();
    }
}

InventorySummaryQuery InventorySummaryQuery::withPage(int page) const
{
    InventorySummaryQuery copy = *this;
    copy.pageNum = page;
    return copy;
}

InventorySummaryQuery InventorySummaryQuery::withOrderBy(const QString &column,
                                                         const QString &direction) const
{
    InventorySummaryQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    copy.pageNum = 1;
    return copy;
}

QueryParameters InventorySummaryQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    parameters.append({QStringLiteral("materialName"), materialName});
    return parameters;
}
