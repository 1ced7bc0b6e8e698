#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The cost entry type list's paging, filters and sort. A value: every "with" returns a changed copy.
struct DesktopCostEntryTypeQuery
{
    int pageNum = 1;
    int pageSize = 10;
    // As typed, not trimmed; empty for no filter.
    QString typeName;
    QString entryType;
    QString status;
    // Empty (unsorted), "typeName" or "sortOrder".
    QString orderByColumn;
    // Empty, "ascending" or "descending".
    QString isAsc;

    // The values copyWith replaces; a value not given keeps the field.
    struct Changes
    {
        std::optional<int> pageNum = std::nullopt;
        std::optional<int> pageSize = std::nullopt;
        std::optional<QString> typeName = std::nullopt;
        std::optional<QString> entryType = std::nullopt;
        std::optional<QString> status = std::nullopt;
        std::optional<QString> orderByColumn = std::nullopt;
        std::optional<QString> isAsc = std::nullopt;
    };

    // "typeName" and "sortOrder".
    static const QStringList &sortColumns();

    DesktopCostEntryTypeQuery copyWith(const Changes &changes) const;
    DesktopCostEntryTypeQuery withPage(int page) const;
    // Keeps the page.
    DesktopCostEntryTypeQuery withOrderBy(const QString &column, const QString &direction) const;

    // The filters by their field names: "typeName", "entryType", "status".
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // The list request's parameters; throws ArgumentError "分页参数无效", "不支持的排序列" or
    // "排序方向无效". Empty filters are left out, the sort is sent only with both of its parts.
    QueryParameters toQueryParameters() const;
};
