/*
 * Copies a calendar day into a cell by position, so the order must match the fields of
 * DesktopCalendarDay; swapped counts would still compile.
 */
#include "features/dashboards/desktop_calendar_day.h"

DesktopCalendarDay DesktopCalendarDay::fromRoot(const CalendarMonthDayVo &day)
{
    return {day.date, day.entryCount, day.exitCount, day.todoCount};
}
