#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The applied query of the stock summary: paging and the material name (trimmed). The summary is
// not narrowed by operation, approval or time, and is not sorted: the sort members stay empty.
struct InventorySummaryQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString materialName;
    QString orderByColumn;
    QString isAsc;

    // "materialName".
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);
    InventorySummaryQuery withPage(int page) const;
    InventorySummaryQuery withOrderBy(const QString &column, const QString &direction) const;

    // "pageNum", "pageSize" and "materialName" (empty too).
    QueryParameters toQueryParameters() const;

    friend bool operator==(const InventorySummaryQuery &, const InventorySummaryQuery &) = default;
};
