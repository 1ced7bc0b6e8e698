/*
 * Turns a month, the loaded days and a kind filter into the plain values the month calendar draws,
 * and derives the grid's sizes from a text scale. `of` walks the given days once, indexing them by
 * date text and adding up the month's totals, then lays out whole weeks and looks each cell up in
 * that index. The lookup depends on `dateKey` writing dates in the same form as the days' own date
 * strings.
 */
#include "features/dashboards/pages/desktop_workbench_month_view.h"

#include "features/dashboards/desktop_calendar_day.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal lineSpacing = 1.4;
constexpr int minimumRowHeight = 90;
constexpr int baseGridWidth = 560;

} // namespace

DesktopWorkbenchMonthView DesktopWorkbenchMonthView::of(const QDate &month,
                                                        const QList<DesktopCalendarDay> &days,
                                                        const QDate &selected, const QDate &today,
                                                        DesktopWorkbenchKindFilter filter)
{
    DesktopWorkbenchMonthView view;
    const QDate first(month.year(), month.month(), 1);
    view.month = first;
    view.title = QStringLiteral("%1年%2月").arg(first.year()).arg(first.month());

    const QString prefix = first.toString(QStringLiteral("yyyy-MM"));
    // The values point into `days`, so the index is good only within this call.
    QHash<QString, const DesktopCalendarDay *> byDate;
    int busyDays = 0;
    int total = 0;
    std::array<int, DesktopWorkbenchKind::count> totals{0, 0, 0};
    for (const DesktopCalendarDay &day : days) {
        // For a repeated date the first entry stays in the index and fills the cell.
        if (!byDate.contains(day.date)) {
            byDate.insert(day.date, &day);
        }
        // Days of the neighbouring months stay indexed, since the first and last week can show
        // them, but they don't enter the month's totals.
        if (!day.date.startsWith(prefix)) {
            continue;
        }
        const auto counts = desktopWorkbenchFilteredCounts(&day, filter);
        int sum = 0;
        for (int index = 0; index < DesktopWorkbenchKind::count; ++index) {
            sum += counts[std::size_t(index)];
            totals[std::size_t(index)] += counts[std::size_t(index)];
        }
        if (std::any_of(counts.begin(), counts.end(), [](int count) { return count != 0; })) {
            ++busyDays;
            total += sum;
        }
    }
    // This suffix ends in the full-width comma that summaryText() looks for when it leaves out the
    // space before the next part.
    view.summary.append(
        {QStringLiteral("当前月共有 "), busyDays, QStringLiteral(" 天有事项，"), std::nullopt});
    view.summary.append({QStringLiteral("事项总数 "), total, QStringLiteral(" 项 /"), std::nullopt});
    for (const DesktopWorkbenchKind &kind : DesktopWorkbenchKind::all()) {
        if (DesktopWorkbenchKind::passes(kind.index, filter)) {
            view.summary.append({kind.shortLabel + QLatin1Char(' '), totals[std::size_t(kind.index)],
                                 QStringLiteral("项"), kind.index});
        }
    }

    view.rowCount = rowCountOf(first);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the remainder is the distance back to
    // Sunday: a month starting on a Wednesday begins its grid 3 days earlier, one starting on a
    // Sunday begins on its own first day.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    for (int row = 0; row < view.rowCount; ++row) {
        int rowBadges = 0;
        for (int column = 0; column < 7; ++column) {
            DesktopWorkbenchCell cell;
            cell.date = start.addDays(row * 7 + column);
            cell.dateKey = dateKey(cell.date);
            cell.inMonth = cell.date.month() == first.month() && cell.date.year() == first.year();
            cell.today = cell.date == today;
            cell.selected = cell.date == selected;
            // A date missing from the index gives a null pointer here, which is passed on as it
            // is.
            cell.counts = desktopWorkbenchFilteredCounts(byDate.value(cell.dateKey), filter);
            for (const DesktopWorkbenchKind &kind : DesktopWorkbenchKind::all()) {
                const int count = cell.counts[std::size_t(kind.index)];
                if (count != 0) {
                    cell.badges.append({kind.index, QStringLiteral("calendar-badge-") + kind.key,
                                        QStringLiteral("%1 %2 项").arg(kind.shortLabel).arg(count)});
                }
            }
            // The cell with the most badges sets the room its whole week needs.
            rowBadges = std::max(rowBadges, int(cell.badges.size()));
            view.cells.append(cell);
        }
        view.rowBadges.append(rowBadges);
    }
    return view;
}

QString DesktopWorkbenchMonthView::summaryText() const
{
    QString text;
    for (const DesktopWorkbenchSummaryPart &part : summary) {
        // The first part ends in a comma; the others stand apart.
        if (!text.isEmpty() && !text.endsWith(QStringLiteral("，"))) {
            text += QLatin1Char(' ');
        }
        text += part.text + QString::number(part.number) + part.suffix;
    }
    return text;
}

// The pointer leads into `cells` and is invalid once that list changes; a date outside the shown
// weeks gives null.
const DesktopWorkbenchCell *DesktopWorkbenchMonthView::cellOf(const QDate &date) const
{
    for (const DesktopWorkbenchCell &cell : cells) {
        if (cell.date == date) {
            return &cell;
        }
    }
    return nullptr;
}

QString DesktopWorkbenchMonthView::dateKey(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

int DesktopWorkbenchMonthView::rowCountOf(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    const int offset = first.dayOfWeek() % 7;
    // Adding 6 rounds the division up: 31 days from a Saturday give (6 + 31 + 6) / 7 = 6 rows, 28
    // days from a Sunday give 34 / 7 = 4.
    return (offset + first.daysInMonth() + 6) / 7;
}

int DesktopWorkbenchMonthView::lineHeight(int baseSize, qreal textScale)
{
    // The tiny subtraction keeps a product a hair above a whole number from gaining a pixel. At
    // scale 1, size 12 gives 16.8 and so 17.
    return int(std::ceil(baseSize * textScale * lineSpacing - 1e-9));
}

int DesktopWorkbenchMonthView::rowHeight(int badges, qreal textScale)
{
    // At scale 1 this is 21 + 24 + 31 per badge: one badge gives 76 and is raised to 90, two give
    // 107.
    const int height = lineHeight(15, textScale) + 24 + badges * (lineHeight(12, textScale) + 14);
    return std::max(height, minimumRowHeight);
}

int DesktopWorkbenchMonthView::minimumWidth(qreal textScale)
{
    // The width grows only once the factor passes 1, at scales above 4/3: scale 1.5 gives 1.125
    // and a width of 630, scale 1 stays at 560.
    const qreal factor = 12 * textScale / 16;
    return int(std::ceil(baseGridWidth * std::max<qreal>(factor, 1) - 1e-9));
}
