/*
 * Stateless rules for sort clicks, pages beyond the total and delete requests, worked out from the
 * arguments alone.
 */
#include "core/list/desktop_list_paging.h"

#include <QtCore/QSet>

namespace DesktopListPaging {

Sort sortAfterClick(const QString &appliedColumn, const QString &appliedDirection, const QString &column,
                    bool cyclesThroughUnsorted)
{
    if (column != appliedColumn) {
        return {column, ascending};
    }
    if (appliedDirection == ascending) {
        return {column, descending};
    }
    if (appliedDirection == descending && cyclesThroughUnsorted) {
        return {};
    }
    // Also restarts from a direction that is empty or neither word.
    return {column, ascending};
}

std::optional<int> lastPageBeyond(int pageNum, int pageSize, qint64 total)
{
    if (pageSize <= 0 || pageNum <= 1) {
        return std::nullopt;
    }
    // Rounds up: 21 rows at 10 give 20 / 10 + 1 = 3. Zero rows at size 1 give 0, which the outer
    // max lifts to 1.
    const qint64 last = std::max<qint64>(1, (std::max<qint64>(0, total) - 1) / pageSize + 1);
    return pageNum > last ? std::optional<int>(int(last)) : std::nullopt;
}

bool namesPageRows(const QStringList &ids, const QStringList &onPage)
{
    const bool repeated = QSet<QString>(ids.cbegin(), ids.cend()).size() != ids.size();
    // `all_of` is true for an empty list, hence the separate check.
    return !ids.isEmpty() && !repeated && std::all_of(ids.cbegin(), ids.cend(), [&onPage](const QString &id) {
        return onPage.contains(id);
    });
}

} // namespace DesktopListPaging
