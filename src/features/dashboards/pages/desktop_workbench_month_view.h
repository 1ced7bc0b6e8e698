#pragma once

#include "features/dashboards/desktop_calendar_day.h"
#include "features/dashboards/pages/desktop_workbench_kind.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <optional>

// A count badge of a day cell.
struct DesktopWorkbenchBadge
{
    int kind = 0;
    // "calendar-badge-" and the kind's key.
    QString key;
    // The short label, the count and " 项".
    QString text;
};

// One cell of the month grid, as it is drawn.
struct DesktopWorkbenchCell
{
    QDate date;
    // The year, "-", the two-digit month, "-" and the two-digit day: the accessibility label.
    QString dateKey;
    bool inMonth = false;
    bool today = false;
    bool selected = false;
    std::array<int, DesktopWorkbenchKind::count> counts{0, 0, 0};
    QList<DesktopWorkbenchBadge> badges;

    bool tinted() const { return !badges.isEmpty(); }
};

// A text with a number of the month header's summary line.
struct DesktopWorkbenchSummaryPart
{
    QString text;
    int number = 0;
    QString suffix;
    // The kind whose total it is, none for the month's days and overall total.
    std::optional<int> kind;
};

// What the month calendar shows of the controller's month under the kind filter: the title, the summary
// line, the Sunday-first weeks of cells and the number of badges each week needs room for.
struct DesktopWorkbenchMonthView
{
    QDate month;
    QString title;
    QList<DesktopWorkbenchSummaryPart> summary;
    QList<DesktopWorkbenchCell> cells;
    int rowCount = 0;
    QList<int> rowBadges;

    static DesktopWorkbenchMonthView of(const QDate &month, const QList<DesktopCalendarDay> &days,
                                        const QDate &selected, const QDate &today,
                                        DesktopWorkbenchKindFilter filter);

    QString summaryText() const;
    const DesktopWorkbenchCell *cellOf(const QDate &date) const;

    // The date key the controller and the service use for a day.
    static QString dateKey(const QDate &date);
    // The number of week rows of a month: the first day's offset from Sunday plus the month's days, by 7.
    static int rowCountOf(const QDate &month);
    // The height of a week whose busiest day shows `badges` badges, at a text scale.
    static int rowHeight(int badges, qreal textScale);
    // The narrowest the grid gets before it scrolls, at a text scale.
    static int minimumWidth(qreal textScale);
    // The line height of a text of the base size, scaled and rounded up.
    static int lineHeight(int baseSize, qreal textScale);
};
