/*
 * Describes the summary's filters in one table of keys and member pointers, which listing,
 * reading, writing and sending them share, so they cannot disagree on a key. The with… methods
 * return a changed copy and leave the query they are called on as it was.
 */
#include "features/inventory/inventory_summary_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

// The name in every request, empty too, and no sort.
const DesktopListFilterFields<InventorySummaryQuery> &summaryFilterFields()
{
    using Query = InventorySummaryQuery;
    using Fields = DesktopListFilterFields<Query>;
    // Built on the first call and then shared; it holds no values, so each use passes the query
    // in.
    static const Fields fields =
        Fields{
            {QStringLiteral("materialName"), &Query::materialName, {}, DesktopListFilterSent::verbatimAlways},
        }
            .sortedBy(nullptr);
    return fields;
}

} // namespace

QStringList InventorySummaryQuery::filterKeys()
{
    return summaryFilterFields().keys();
}

QString InventorySummaryQuery::filterValue(const QString &key) const
{
    return summaryFilterFields().value(*this, key);
}

void InventorySummaryQuery::setFilterValue(const QString &key, const QString &value)
{
    // Stored trimmed, so the page shows what is sent.
    summaryFilterFields().set(*this, key, value.trimmed());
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
    // Another order moves rows between pages, so a query on page 4 starts again at page 1.
    copy.pageNum = 1;
    return copy;
}

QueryParameters InventorySummaryQuery::toQueryParameters() const
{
    return summaryFilterFields().parameters(*this);
}
