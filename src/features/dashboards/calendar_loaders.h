#pragma once

#include "features/dashboards/calendar_month_day_vo.h"
#include "features/dashboards/schedule_event.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

// The two reads the calendar controller is built over, one pair per business domain. Each starts its
// request when called.
// The days of a month, by its key ("yyyy-MM").
using CalendarMonthLoader = std::function<QCoro::Task<QList<CalendarMonthDayVo>>(QString monthKey)>;
// The events of a day, by its key ("yyyy-MM-dd").
using CalendarDayLoader = std::function<QCoro::Task<QList<ScheduleEvent>>(QString dateKey)>;
