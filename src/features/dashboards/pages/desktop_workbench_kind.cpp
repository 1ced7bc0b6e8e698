/*
 * Holds the fixed table of event kinds and the filter rule built on it. Lookups go by index or by
 * type key, and a day's counts pass through the same rule, so an unset filter lets every kind
 * through.
 */
#include "features/dashboards/pages/desktop_workbench_kind.h"

#include "features/dashboards/desktop_calendar_day.h"
#include "kit/style/desktop_palette.h"

#include <algorithm>

const QList<DesktopWorkbenchKind> &DesktopWorkbenchKind::all()
{
    // Each index has to equal the entry's place in the list, since at() looks up by place while
    // the filter compares the index.
    static const QList<DesktopWorkbenchKind> kinds{
        {0, QStringLiteral("entry"), QStringLiteral("进场项目"), QStringLiteral("进场"), QStringLiteral("个"),
         DesktopPalette::accent},
        {1, QStringLiteral("exit"), QStringLiteral("撤场项目"), QStringLiteral("撤场"), QStringLiteral("个"),
         DesktopPalette::success},
        {2, QStringLiteral("personal"), QStringLiteral("个人待办"), QStringLiteral("待办"),
         QStringLiteral("项"), DesktopPalette::warning}};
    return kinds;
}

// Clamps instead of failing: -1 gives kind 0 and 7 gives kind 2.
const DesktopWorkbenchKind &DesktopWorkbenchKind::at(int index)
{
    return all().at(std::clamp(index, 0, count - 1));
}

std::optional<int> DesktopWorkbenchKind::indexOfType(const QString &type)
{
    for (const DesktopWorkbenchKind &kind : all()) {
        if (kind.key == type) {
            return kind.index;
        }
    }
    return std::nullopt;
}

bool DesktopWorkbenchKind::passes(int index, DesktopWorkbenchKindFilter filter)
{
    return !filter || *filter == index;
}

std::array<int, DesktopWorkbenchKind::count> desktopWorkbenchFilteredCounts(const DesktopCalendarDay *day,
                                                                            DesktopWorkbenchKindFilter filter)
{
    std::array<int, DesktopWorkbenchKind::count> counts{0, 0, 0};
    if (!day) {
        return counts;
    }
    // The order follows the kind indexes. With counts 2, 1, 4 and filter 1 the result is 0, 1, 0.
    const std::array<int, DesktopWorkbenchKind::count> all{day->entryCount, day->exitCount, day->todoCount};
    for (int index = 0; index < DesktopWorkbenchKind::count; ++index) {
        if (DesktopWorkbenchKind::passes(index, filter)) {
            counts[std::size_t(index)] = all[std::size_t(index)];
        }
    }
    return counts;
}
