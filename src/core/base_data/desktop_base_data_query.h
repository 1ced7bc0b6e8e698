#pragma once

#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The paging and sort of a base-data list's query, and its filters by the names the page context
// stores them under. `Query` derives from it with its filter members and a static `filterFields()`
// table naming them.
template <typename Query>
struct DesktopBaseDataQuery
{
    int pageNum = 1;
    int pageSize = 10;
    // Empty (no sort) or a sortable column's key.
    QString orderByColumn;
    // Empty, "ascending" or "descending".
    QString isAsc;

    // The page number and, where given, the page size, sort column and direction; the filters are
    // copied.
    Query copyWith(int page, std::optional<int> size = std::nullopt,
                   std::optional<QString> column = std::nullopt,
                   std::optional<QString> direction = std::nullopt) const
    {
        Query query = self();
        query.pageNum = page;
        query.pageSize = size.value_or(pageSize);
        query.orderByColumn = column.value_or(orderByColumn);
        query.isAsc = direction.value_or(isAsc);
        return query;
    }
    Query withPage(int page) const { return copyWith(page); }
    Query withOrderBy(const QString &column, const QString &direction) const
    {
        return copyWith(pageNum, std::nullopt, column, direction);
    }

    static QStringList filterKeys() { return Query::filterFields().keys(); }
    QString filterValue(const QString &key) const { return Query::filterFields().value(self(), key); }
    void setFilterValue(const QString &key, const QString &value)
    {
        Query::filterFields().set(static_cast<Query &>(*this), key, value);
    }

private:
    const Query &self() const { return static_cast<const Query &>(*this); }
};
