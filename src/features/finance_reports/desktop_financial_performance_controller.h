#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/list/desktop_finance_detail_list_controller.h"
#include "features/finance_reports/desktop_financial_performance_api.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

extern template class DesktopFinanceDetailListController<
    DesktopFinancialPerformanceRow, DesktopFinancialPerformanceQuery, DesktopFinancialPerformanceSummary>;

// The performance details ("绩效明细"): the finance detail list of settlement bonuses with the project
// options of its filter. Only a clearing stops a running select-all walk: a page size change lets it
// finish. The export writes "绩效明细" with the bonuses as read.
class DesktopFinancialPerformanceController final
    : public DesktopFinanceDetailListController<DesktopFinancialPerformanceRow,
                                                DesktopFinancialPerformanceQuery,
                                                DesktopFinancialPerformanceSummary>
{
    Q_OBJECT

public:
    using Repository = std::shared_ptr<const DesktopFinancialPerformanceRepository>;
    using Projects = QList<DesktopFinancialPerformanceProject>;

    explicit DesktopFinancialPerformanceController(
        Repository exportRepository = {}, Repository repository = {},
        std::function<QDateTime()> now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopFinancialPerformanceController() override;

    const Repository &repository() const { return m_repository; }

    // The project options, the last load counting; a failure keeps the options loaded before and
    // its text in `projectsError`. Refused once disposed.
    QCoro::Task<void> loadProjects();
    const Projects &projects() const { return m_projects; }
    bool isProjectsLoading() const { return m_projectsLoad.isLoading(); }
    const std::optional<QString> &projectsError() const { return m_projectsLoad.error(); }
    // The name of a project of the options; none when it is not among them.
    std::optional<QString> projectName(const QString &projectId) const;

    void dispose() override;
    // The workbook's name, headers and cells of a row.
    DesktopFinanceDetailSheet<DesktopFinancialPerformanceRow> exportSheet() const override;

protected:
    QCoro::Task<Result> fetchPage(DesktopFinancialPerformanceQuery query) override;
    QCoro::Task<DesktopFinancialPerformanceSummary>
    fetchSummary(DesktopFinancialPerformanceQuery query) override;
    QCoro::Task<Result> fetchExportPage(DesktopFinancialPerformanceQuery query) override;
    QString idOf(const DesktopFinancialPerformanceRow &row) const override { return row.bonusItemId; }
    DesktopFinancialPerformanceQuery initialQuery() const override;
    bool canPay(const DesktopFinancialPerformanceRow &row) const override { return row.canPay(); }

private:
    Repository m_repository;
    Repository m_exportRepository;
    std::function<QDateTime()> m_now;
    DesktopLatestLoad<Projects> m_projectsLoad;
    Projects m_projects;
};
