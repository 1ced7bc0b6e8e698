#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The applied query of the stock ledger: paging, the sort as the page holds it ("ascending" or
// "descending"), the material name (trimmed), the operation and approval codes (empty: any) and the
// time range ("YYYY-MM-DD HH:MM:SS", none for an open side). A new query sends neither sort nor range.
struct InventoryLedgerQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString materialName;
    QString operationType;
    QString approveStatus;
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    QString orderByColumn;
    QString isAsc;

    // "materialName", "operationType" and "approvalStatus", as the page context keeps them.
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    // The material name is kept trimmed.
    void setFilterValue(const QString &key, const QString &value);
    InventoryLedgerQuery withPage(int page) const;
    // Back to page 1.
    InventoryLedgerQuery withOrderBy(const QString &column, const QString &direction) const;
    InventoryLedgerQuery withDateRange(std::optional<QString> begin, std::optional<QString> end) const;

    // "pageNum", "pageSize", "materialName", "operationType" and "approveStatus" always (the texts
    // as held, empty ones too); "params[beginTime]" and "params[endTime]" when given and not empty;
    // "orderByColumn" and "isAsc" when not empty.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const InventoryLedgerQuery &, const InventoryLedgerQuery &) = default;
};
