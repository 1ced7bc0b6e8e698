#pragma once

#include "features/dashboards/calendar_api.h"
#include "features/dashboards/calendar_loaders.h"
#include "features/dashboards/schedule_event.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

// The factory domain's calendar reads, as the controller takes them.
class CalendarRepository final
{
public:
    explicit CalendarRepository(CalendarApi api = CalendarApi());

    QCoro::Task<QList<CalendarMonthDayVo>> loadMonthCalendar(QString month) const;
    // The day's detail as events: entries, then exits, then to-dos.
    QCoro::Task<QList<ScheduleEvent>> loadDayEvents(QString date) const;

    // Loaders over a copy of this repository.
    CalendarMonthLoader monthLoader() const;
    CalendarDayLoader dayLoader() const;

private:
    CalendarApi m_api;
};
