#include "features/inventory/inventory_ledger_query.h"

#include "core/list/desktop_list_query_fields.h"

namespace {

const DesktopListFilterFields<InventoryLedgerQuery> &ledgerFilterFields()
{
    using Query = InventoryLedgerQuery;
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("materialName"), &Query::materialName},
        {QStringLiteral("operationType"), &Query::operationType},
        {QStringLiteral("approvalStatus"), &Query::approveStatus},
    };
    return fields;
}

void appendWhenNotEmpty(QueryParameters &parameters, const char *name, const std::optional<QString> &value)
{
    if (value && !value->isEmpty()) {
        parameters.append({QLatin1String(name), *value});
    }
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
    ledgerFilterFields().set(*this, key, key == QLatin1String("materialName") ? value.trimmed() : value);
}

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
    copy.pageNum = 1;
    return copy;
}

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
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    parameters.append({QStringLiteral("materialName"), materialName});
    parameters.append({QStringLiteral("operationType"), operationType});
    parameters.append({QStringLiteral("approveStatus"), approveStatus});
    appendWhenNotEmpty(parameters, "params[beginTime]", beginTime);
    appendWhenNotEmpty(parameters, "params[endTime]", endTime);
    appendWhenNotEmpty(parameters, "orderByColumn", orderByColumn);
    appendWhenNotEmpty(parameters, "isAsc", isAsc);
    return parameters;
}
