#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

// The changes a list page makes to its applied query, for a query value that derives from it (with
// `pageNum`, `orderByColumn`, `isAsc` and, where it is date-ranged, `beginTime` and `endTime`). A query
// with a static `filterFields()` table (`DesktopListFilterFields`) has its filters by their stored
// names and its request parameters from it.
template <typename Query>
struct DesktopListQueryEdits
{
    static QStringList filterKeys() { return Query::filterFields().keys(); }
    QString filterValue(const QString &key) const { return Query::filterFields().value(self(), key); }
    void setFilterValue(const QString &key, const QString &value)
    {
        Query::filterFields().set(static_cast<Query &>(*this), key, value);
    }
    // The request's parameters as the table sends them.
    QueryParameters toQueryParameters() const { return Query::filterFields().parameters(self()); }

    // The page and, where given, the sort; the filters and the page size stay.
    Query copyWith(int page, std::optional<QString> orderBy = std::nullopt,
                   std::optional<QString> direction = std::nullopt) const
    {
        Query copy = static_cast<const Query &>(*this);
        copy.pageNum = page;
        if (orderBy) {
            copy.orderByColumn = std::move(*orderBy);
        }
        if (direction) {
            copy.isAsc = std::move(*direction);
        }
        return copy;
    }

    Query withPage(int page) const { return copyWith(page); }
    // Back to page 1.
    Query withOrderBy(const QString &column, const QString &direction) const
    {
        return copyWith(1, column, direction);
    }
    // Back to page 1.
    Query withDateRange(std::optional<QString> begin, std::optional<QString> end) const
    {
        Query copy = copyWith(1);
        copy.beginTime = std::move(begin);
        copy.endTime = std::move(end);
        return copy;
    }

    friend bool operator==(const DesktopListQueryEdits &, const DesktopListQueryEdits &) = default;

private:
    const Query &self() const { return static_cast<const Query &>(*this); }
};
