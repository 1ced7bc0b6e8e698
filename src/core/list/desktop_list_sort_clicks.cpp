/*
 * Checks a header click before sorting: a list taking no clicks ignores it, an unlisted column
 * throws, and a listed one goes on trimmed.
 */
#include "core/list/desktop_list_sort_clicks.h"

#include "core/errors.h"

DesktopListSortClicks::~DesktopListSortClicks() = default;

QCoro::Task<void> DesktopListSortClicks::toggleSort(QString column)
{
    if (!takesSortClicks()) {
        co_return;
    }
    const QString key = column.trimmed();
    if (!headerSortRule().columns.contains(key)) {
        // Thrown inside a coroutine, so the caller meets it when awaiting the task.
        throw ArgumentError(QStringLiteral("column"), headerSortRule().unknownColumnText, column);
    }
    QCoro::Task<void> sorted = sortAfterClick(key);
    co_await std::move(sorted);
}
