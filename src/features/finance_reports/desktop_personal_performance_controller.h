#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/list/desktop_list_controller.h"
#include "features/finance_reports/desktop_personal_performance_repository.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

class DesktopListExportRun;

using DesktopPersonalPerformanceControllerBase =
    DesktopListController<DesktopPersonalPerformanceRow, DesktopPersonalPerformanceQuery,
                          DesktopPersonalPerformanceRow>;

// The signed-in user's bonuses for the life of the workspace: the shared list state over the user's
// page of bonuses (every read carries the user's id; without one nothing is asked and the load fails),
// the total of the applied filter loaded beside every page under the page's stamp, the project
// options of the filter and the selected row, which is the detail the page shows. A failed part keeps
// what it showed before.
class DesktopPersonalPerformanceController final : public DesktopPersonalPerformanceControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPersonalPerformanceController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client. `currentUserId` answers the
    // signed-in user's id, empty while none is known. The first query is the year of `now`.
    DesktopPersonalPerformanceController(std::shared_ptr<DesktopPersonalPerformanceRepository> repository,
                                         std::function<QString()> currentUserId,
                                         Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopPersonalPerformanceController() override;

    const std::shared_ptr<DesktopPersonalPerformanceRepository> &repository() const { return m_repository; }
    // The signed-in user's id as the callback answers it now, trimmed.
    QString currentUserId() const;
    bool hasSessionUser() const { return !currentUserId().isEmpty(); }

    // The total of the last summary that answered; "0" before any.
    DesktopPersonalPerformanceSummary summary() const;
    bool isSummaryLoading() const { return m_summary.isLoading(); }
    const std::optional<QString> &summaryError() const { return m_summary.error(); }

    // The options of the last load that answered; a failed load keeps them.
    QList<DesktopPersonalPerformanceProject> projects() const;
    bool isProjectsLoading() const { return m_projects.isLoading(); }
    const std::optional<QString> &projectsError() const { return m_projects.error(); }
    // Needs no signed-in user.
    QCoro::Task<void> loadProjects();

    // StateError "当前登录用户身份尚未就绪" without a user, before anything changes.
    QCoro::Task<void> load() override;
    // Cycles the bonus amount's sort (ascending, descending, unsorted) from page 1.
    QCoro::Task<void> toggleBonusAmountSort();

    // The row whose detail is shown; none without one.
    std::optional<DesktopPersonalPerformanceRow> selectedRow() const { return detail(); }
    // Shows the row's detail; the same row again changes nothing.
    void selectRow(const DesktopPersonalPerformanceRow &row);
    // Drops the selected row without a notification; the caller rebuilds.
    void clearSelection() override;
    // The list page empties the ticks on row clicks and loads: they must not take the shown row.
    void clearTicks() override { DesktopPersonalPerformanceControllerBase::clearSelection(); }

    // The workbook of the whole applied filter for the user signed in now: StateError without one. The
    // export stops once `mayExport` says no, the controller is disposed or another user signs in.
    QCoro::Task<DesktopListExportOutcome> runExport(QPointer<DesktopListExportRun> run,
                                                    std::function<bool()> mayExport,
                                                    DesktopSaveLocationChooser chooser);

    bool hasDateRange() const override { return true; }
    std::optional<QString> rangeBegin() const override { return query().beginDate; }
    std::optional<QString> rangeEnd() const override { return query().endDate; }
    QCoro::Task<void> applyDateRange(std::optional<QString> begin, std::optional<QString> end) override;
    QCoro::Task<void> applySearch(StoredFilters values, std::optional<QString> begin,
                                  std::optional<QString> end) override;
    QCoro::Task<void> resetQueryToRange(std::optional<QString> begin, std::optional<QString> end,
                                        std::optional<int> pageSize) override;
    QCoro::Task<void> applyStored(StoredFilters filters, int page, QString sortColumn,
                                  QString sortDirection) override;

    void dispose() override;

protected:
    QCoro::Task<Result> fetchPage(DesktopPersonalPerformanceQuery query) override;
    // The row of the page: the detail is the row itself, read without a request.
    QCoro::Task<DesktopPersonalPerformanceRow> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString idOf(const DesktopPersonalPerformanceRow &row) const override { return row.bonusItemId; }
    QString detailIdOf(const DesktopPersonalPerformanceRow &row) const override { return row.bonusItemId; }
    DesktopPersonalPerformanceQuery initialQuery() const override;
    QCoro::Task<void> loadAlongside() override;

private:
    std::shared_ptr<DesktopPersonalPerformanceRepository> m_repository;
    std::function<QString()> m_currentUserId;
    DesktopPersonalPerformanceQuery m_initial;
    // The user the load started last reads for.
    QString m_loadingUserId;
    DesktopLatestLoad<DesktopPersonalPerformanceSummary> m_summary;
    DesktopLatestLoad<QList<DesktopPersonalPerformanceProject>> m_projects;
};
