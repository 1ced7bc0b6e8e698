#pragma once

#include "features/dashboards/calendar_month_day_vo.h"

#include <QtCore/QString>

// A day cell of the workbench calendar.
struct DesktopCalendarDay
{
    // The year, "-", the two-digit month, "-", the two-digit day, as the service wrote it.
    QString date;
    int entryCount = 0;
    int exitCount = 0;
    int todoCount = 0;

    static DesktopCalendarDay fromRoot(const CalendarMonthDayVo &day);

    friend bool operator==(const DesktopCalendarDay &, const DesktopCalendarDay &) = default;
};
