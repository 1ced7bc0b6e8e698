#pragma once

#include "core/net/http_types.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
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

// The paging, sort and date range of a date-ranged list's query, with its edits: the query derives
// from it and adds its filters (and their `filterFields()` table).
template <typename Query>
struct DesktopRangedListQuery : DesktopListQueryEdits<Query>
{
    int pageNum = 1;
    int pageSize = 10;
    // "YYYY-MM-DD HH:MM:SS" as the list sends them; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty while unsorted.
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now` (its first second to its last), unsorted, or newest
    // first by the column `newestFirstBy` when one is given.
    static Query ofYear(const QDateTime &now, const QString &newestFirstBy = {})
    {
        const QString year = QString::number(now.toLocalTime().date().year());
        Query query;
        query.beginTime = year + QStringLiteral("-01-01 00:00:00");
        query.endTime = year + QStringLiteral("-12-31 23:59:59");
        if (!newestFirstBy.isEmpty()) {
            query.orderByColumn = newestFirstBy;
            query.isAsc = QStringLiteral("descending");
        }
        return query;
    }

    friend bool operator==(const DesktopRangedListQuery &, const DesktopRangedListQuery &) = default;
};
