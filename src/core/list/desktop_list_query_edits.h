#pragma once

#include <QtCore/QString>

#include <optional>
#include <utility>

// The changes a list page makes to its applied query, for a query value that derives from it (with
// `pageNum`, `orderByColumn`, `isAsc` and, where it is date-ranged, `beginTime` and `endTime`).
template <typename Query>
struct DesktopListQueryEdits
{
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
};
