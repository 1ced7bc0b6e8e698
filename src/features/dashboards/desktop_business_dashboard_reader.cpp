/*
 * Supplies the whole-day and whole-year bounds that periods are made of, and the default
 * selectAllTime, which completes without changing anything.
 */
#include "features/dashboards/desktop_business_dashboard_reader.h"

QCoro::Task<void> DesktopBusinessDashboardReader::selectAllTime()
{
    co_return;
}

QDateTime DesktopBusinessDashboardReader::dayStart(const QDateTime &date)
{
    // The local conversion comes before the date is taken: 20:00 UTC on 1 January is already 2
    // January at UTC+8.
    return QDateTime(date.toLocalTime().date(), QTime(0, 0));
}

QDateTime DesktopBusinessDashboardReader::dayEnd(const QDateTime &date)
{
    return QDateTime(date.toLocalTime().date(), QTime(23, 59, 59));
}

QDateTime DesktopBusinessDashboardReader::yearStart(const QDateTime &moment)
{
    return QDateTime(QDate(moment.toLocalTime().date().year(), 1, 1), QTime(0, 0));
}

QDateTime DesktopBusinessDashboardReader::yearEnd(const QDateTime &moment)
{
    return QDateTime(QDate(moment.toLocalTime().date().year(), 12, 31), QTime(23, 59, 59));
}
