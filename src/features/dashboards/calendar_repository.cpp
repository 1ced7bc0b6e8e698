/*
 * Adapts CalendarApi to the two loader signatures, converting a day's detail into events on the
 * way.
 */
#include "features/dashboards/calendar_repository.h"

#include <memory>

namespace {

// Holds its own copy of the api through the await, so the repository may go away meanwhile. Errors
// of getDayDetail pass through unchanged.
QCoro::Task<QList<ScheduleEvent>> eventsWith(CalendarApi api, QString date)
{
    const CalendarDetailVo detail = co_await api.getDayDetail(std::move(date));
    co_return detail.toScheduleEvents();
}

} // namespace

CalendarRepository::CalendarRepository(CalendarApi api)
    : m_api(std::move(api))
{}

QCoro::Task<QList<CalendarMonthDayVo>> CalendarRepository::loadMonthCalendar(QString month) const
{
    return m_api.getMonthCalendar(std::move(month));
}

QCoro::Task<QList<ScheduleEvent>> CalendarRepository::loadDayEvents(QString date) const
{
    return eventsWith(m_api, std::move(date));
}

CalendarMonthLoader CalendarRepository::monthLoader() const
{
    // Shared ownership lets the loader, and copies of it, outlive this repository without copying
    // the api again for each std::function copy.
    auto repository = std::make_shared<const CalendarRepository>(*this);
    return [repository](QString month) { return repository->loadMonthCalendar(std::move(month)); };
}

CalendarDayLoader CalendarRepository::dayLoader() const
{
    auto repository = std::make_shared<const CalendarRepository>(*this);
    return [repository](QString date) { return repository->loadDayEvents(std::move(date)); };
}
