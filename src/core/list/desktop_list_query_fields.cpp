/*
 * Builds the name and value pairs of a list request by appending to the caller's `parameters`, so
 * the order of the calls is the order of the pairs. Blank text is mostly dropped on the way. The
 * sort functions differ in strictness: one fills gaps with defaults, one sends whatever is given,
 * and two send a whole pair or nothing. None checks whether a name is already present.
 */
#include "core/list/desktop_list_query_fields.h"

void appendDesktopListPaging(QueryParameters &parameters, int pageNum, int pageSize)
{
    parameters.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    parameters.append({QStringLiteral("pageSize"), QString::number(pageSize)});
}

void appendTrimmedListParameter(QueryParameters &parameters, const char *name, const QString &value)
{
    // The wrapper selects the QString overload; passing the bare `name` would make this function
    // call itself without end.
    appendTrimmedListParameter(parameters, QLatin1String(name), value);
}

void appendTrimmedListParameter(QueryParameters &parameters, const QString &name, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) {
        parameters.append({name, trimmed});
    }
}

void appendDesktopListDateRange(QueryParameters &parameters, const std::optional<QString> &begin,
                                const std::optional<QString> &end)
{
    if (begin) {
        appendTrimmedListParameter(parameters, "params[beginTime]", *begin);
    }
    if (end) {
        appendTrimmedListParameter(parameters, "params[endTime]", *end);
    }
}

void appendDesktopListSortOrLatest(QueryParameters &parameters, const QString &orderByColumn,
                                   const QString &isAsc, const QString &latestColumn)
{
    const QString column = orderByColumn.trimmed();
    const QString direction = isAsc.trimmed();
    // Column and direction fall back separately: a blank column with "ascending" sends
    // `latestColumn` with "ascending".
    parameters.append({QStringLiteral("orderByColumn"), column.isEmpty() ? latestColumn : column});
    parameters.append(
        {QStringLiteral("isAsc"), direction.isEmpty() ? QStringLiteral("descending") : direction});
}

void appendDesktopListSort(QueryParameters &parameters, const QString &orderByColumn, const QString &isAsc,
                           const QString &latestColumn)
{
    if (!latestColumn.isEmpty()) {
        appendDesktopListSortOrLatest(parameters, orderByColumn, isAsc, latestColumn);
        return;
    }
    // Each half is sent on its own, so a direction can go out without a column.
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
}

void appendDesktopListShortSortPair(QueryParameters &parameters, const QString &orderByColumn,
                                    const QString &isAsc)
{
    const QString column = orderByColumn.trimmed();
    const QString direction = isAsc.trimmed();
    const bool ascending = direction == QLatin1String("ascending");
    // Only the long words count: " name " with "ascending" gives "name" and "asc", but "asc" as
    // input sends nothing.
    if (column.isEmpty() || (!ascending && direction != QLatin1String("descending"))) {
        return;
    }
    parameters.append({QStringLiteral("orderByColumn"), column});
    parameters.append({QStringLiteral("isAsc"), ascending ? QStringLiteral("asc") : QStringLiteral("desc")});
}

void appendDesktopListSortWithin(QueryParameters &parameters, const QStringList &columns,
                                 const QString &orderByColumn, const QString &isAsc)
{
    // Compared untrimmed and case-sensitively, so " name" does not match a listed "name".
    if (columns.contains(orderByColumn) &&
        (isAsc == QLatin1String("ascending") || isAsc == QLatin1String("descending"))) {
        parameters.append({QStringLiteral("orderByColumn"), orderByColumn});
        parameters.append({QStringLiteral("isAsc"), isAsc});
    }
}
