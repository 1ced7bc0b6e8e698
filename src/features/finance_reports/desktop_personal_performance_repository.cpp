/*
 * Passes each read straight on to the API object it holds, so another source can be put in by
 * constructing it with a different API value.
 */
#include "features/finance_reports/desktop_personal_performance_repository.h"

DesktopPersonalPerformanceRepository::DesktopPersonalPerformanceRepository(DesktopPersonalPerformanceApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopPersonalPerformanceListResult>
DesktopPersonalPerformanceRepository::loadPage(DesktopPersonalPerformanceQuery query, QString userId) const
{
    // Returned without co_await: the caller awaits the API's own task.
    return m_api.list(std::move(query), std::move(userId));
}

QCoro::Task<DesktopPersonalPerformanceSummary>
DesktopPersonalPerformanceRepository::loadSummary(DesktopPersonalPerformanceQuery query, QString userId) const
{
    return m_api.summary(std::move(query), std::move(userId));
}

QCoro::Task<QList<DesktopPersonalPerformanceProject>>
DesktopPersonalPerformanceRepository::loadProjects() const
{
    return m_api.projects();
}
