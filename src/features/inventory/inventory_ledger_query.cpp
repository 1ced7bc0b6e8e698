/*
 * Holds the ledger's filter, sort and paging rules as a value type. One static field table drives
 * the filter keys, reading, writing and the request parameters, so a filter added there reaches
 * all four. The with functions leave the original alone and return a changed copy.
 */
#include "features/inventory/inventory_ledger_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

// Each entry gives the page's key, the member and, where it differs, the request name: the page
// says "approvalStatus" while the service is sent "approveStatus". The table is built on the first
// call.
const DesktopListFilterFields<InventoryLedgerQuery> &ledgerFilterFields()
{
    using Query = InventoryLedgerQuery;
    using Fields = DesktopListFilterFields<Query>;
    // The service wants the three filters in every request, empty ones too, and everything as held.
    static const Fields fields =
        Fields{
            {QStringLiteral("materialName"), &Query::materialName, {}, DesktopListFilterSent::verbatimAlways},
            {QStringLiteral("operationType"),
             &Query::operationType,
             {},
             DesktopListFilterSent::verbatimAlways},
            {QStringLiteral("approvalStatus"), &Query::approveStatus, QStringLiteral("approveStatus"),
             DesktopListFilterSent::verbatimAlways},
        }
            .rangeAsGiven()
            .sortedBy([](QueryParameters &parameters, const QString &column, const QString &direction) {
                // Column and direction are tested separately, so either one is sent without the
                // other if only it is set.
                if (!column.isEmpty()) {
                    parameters.append({QStringLiteral("orderByColumn"), column});
                }
                if (!direction.isEmpty()) {
                    parameters.append({QStringLiteral("isAsc"), direction});
                }
            });
    return fields;
}

} // namespace

QStringList InventoryLedgerQuery::filterKeys()
{
    return ledgerFilterFields().keys();
}

QString InventoryLedgerQuery::filterValue(const QString &key) const
{
    return ledgerFilterFields().value(*this, key);
}

void InventoryLedgerQuery::setFilterValue(const QString &key, const QString &value)
{
    // Only typed text needs trimming; the two codes are stored exactly as given.
    ledgerFilterFields().set(*this, key, key == QLatin1String("materialName") ? value.trimmed() : value);
}

// Filters and sort stay, and the page number is taken without a range check.
InventoryLedgerQuery InventoryLedgerQuery::withPage(int page) const
{
    InventoryLedgerQuery copy = *this;
    copy.pageNum = page;
    return copy;
}

InventoryLedgerQuery InventoryLedgerQuery::withOrderBy(const QString &column, const QString &direction) const
{
    InventoryLedgerQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    // A new order puts different rows on each page, so the old page number would no longer mean
    // the same place.
    copy.pageNum = 1;
    return copy;
}

// Both sides are replaced together: passing nullopt for one clears it instead of keeping the
// earlier bound.
InventoryLedgerQuery InventoryLedgerQuery::withDateRange(std::optional<QString> begin,
                                                         std::optional<QString> end) const
{
    InventoryLedgerQuery copy = *this;
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    copy.pageNum = 1;
    return copy;
}

QueryParameters InventoryLedgerQuery::toQueryParameters() const
{
    return ledgerFilterFields().parameters(*this);
}
