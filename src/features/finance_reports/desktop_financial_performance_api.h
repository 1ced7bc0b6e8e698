#pragma once

#include "core/net/api_operations.h"
#include "features/finance_reports/desktop_financial_performance_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The performance routes over one injected raw read, as the wage routes are: the factory routes of a
// shell, or the av adapter's read of the performance feature.
class DesktopFinancialPerformanceApi final
{
public:
    // The management realm's raw read by default.
    explicit DesktopFinancialPerformanceApi(ApiOperations::RawGet read = {});

    // GET "/erp/finance/query/worker-performance/list"; ApiException "财务绩效列表响应格式异常" without a
    // page, "财务绩效列表行格式异常" for an item that is no object, the row's own message otherwise.
    QCoro::Task<DesktopFinancialPerformanceListResult> list(DesktopFinancialPerformanceQuery query) const;
    // GET "/erp/finance/query/worker-performance/summary"; ApiException "财务绩效汇总响应格式异常" for
    // "data" that is no object.
    QCoro::Task<DesktopFinancialPerformanceSummary> summary(DesktopFinancialPerformanceQuery query) const;
    // GET "/erp/selector/project/options" with page 1 of 1000; "data" as the list, or its "rows",
    // "records" or "list". ApiException "财务绩效项目选项响应格式异常" for no list,
    // "财务绩效项目选项格式异常" for an item that is no object, "项目选项缺少 projectId" for one without an
    // id.
    QCoro::Task<QList<DesktopFinancialPerformanceProject>> projects() const;

private:
    ApiOperations::RawGet m_read;
};

// The page, summary and project reads of the performance details; the av domain hands its own.
class DesktopFinancialPerformanceRepository final
{
public:
    explicit DesktopFinancialPerformanceRepository(
        DesktopFinancialPerformanceApi api = DesktopFinancialPerformanceApi());

    const DesktopFinancialPerformanceApi &api() const { return m_api; }
    QCoro::Task<DesktopFinancialPerformanceListResult> loadPage(DesktopFinancialPerformanceQuery query) const;
    QCoro::Task<DesktopFinancialPerformanceSummary> loadSummary(DesktopFinancialPerformanceQuery query) const;
    QCoro::Task<QList<DesktopFinancialPerformanceProject>> loadProjects() const;

private:
    DesktopFinancialPerformanceApi m_api;
};
