#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One day of the project calendar's month: how many projects enter and leave a site and how many
// personal to-dos fall on it.
struct CalendarMonthDayVo
{
    // The day as the service writes it (year-month-day).
    QString date;
    int entryCount = 0;
    int exitCount = 0;
    int todoCount = 0;

    // Lenient: an absent or null count is 0 and a number gives its integer part; a count of any
    // other kind (a text) fails with FormatError.
    static CalendarMonthDayVo fromJson(const Json &map);

    friend bool operator==(const CalendarMonthDayVo &, const CalendarMonthDayVo &) = default;
};
