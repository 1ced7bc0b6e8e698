#pragma once

#include "features/finance_reports/desktop_personal_performance_api.h"

// The personal performance reads of one domain: the factory routes, or the av adapter's mapped read.
class DesktopPersonalPerformanceRepository final
{
public:
    explicit DesktopPersonalPerformanceRepository(
        DesktopPersonalPerformanceApi api = DesktopPersonalPerformanceApi());

    QCoro::Task<DesktopPersonalPerformanceListResult> loadPage(DesktopPersonalPerformanceQuery query,
                                                               QString userId) const;
    QCoro::Task<DesktopPersonalPerformanceSummary> loadSummary(DesktopPersonalPerformanceQuery query,
                                                               QString userId) const;
    QCoro::Task<QList<DesktopPersonalPerformanceProject>> loadProjects() const;

private:
    DesktopPersonalPerformanceApi m_api;
};
