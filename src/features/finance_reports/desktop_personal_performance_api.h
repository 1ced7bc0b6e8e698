#pragma once

#include "core/net/api_operations.h"
#include "features/finance_reports/desktop_personal_performance_query.h"
#include "features/finance_reports/desktop_personal_performance_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The personal performance routes over one raw read: the signed-in user's bonus list and total and
// the project options. Failures are thrown as ApiException (a missing user as StateError, before any
// request).
class DesktopPersonalPerformanceApi final
{
public:
    static inline const QString listPath = QStringLiteral("/erp/finance/query/worker-performance/list");
    static inline const QString summaryPath = QStringLiteral("/erp/finance/query/worker-performance/summary");
    static inline const QString projectsPath = QStringLiteral("/erp/selector/project/options");

    // Without a read, the management realm's raw GET, read at each request.
    explicit DesktopPersonalPerformanceApi(ApiOperations::RawGet read = {});

    QCoro::Task<DesktopPersonalPerformanceListResult> list(DesktopPersonalPerformanceQuery query,
                                                           QString userId) const;
    QCoro::Task<DesktopPersonalPerformanceSummary> summary(DesktopPersonalPerformanceQuery query,
                                                           QString userId) const;
    // Up to 1000 options, in the service's order; no user is sent.
    QCoro::Task<QList<DesktopPersonalPerformanceProject>> projects() const;

private:
    ApiOperations::RawGet m_read;
};
