#pragma once

#include "features/workers/desktop_worker_busy_notifier.h"
#include "features/workers/desktop_worker_drafts.h"
#include "features/workers/desktop_worker_rows.h"
#include "features/workers/worker_management_attendance_controller.h"
#include "features/workers/worker_management_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

// The attendance records, their audit, and the records ticked for one labour report (in the order
// they were ticked). Every reload of the list unticks them, so a report never spans pages.
class DesktopWorkerAttendanceController final : public DesktopWorkerBusyNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerAttendanceController)

public:
    // Takes the attendance controller over (a new one over the factory routes when none is given);
    // project look-ups go to the repository's API (the factory routes when none is given).
    explicit DesktopWorkerAttendanceController(
        WorkerManagementAttendanceController *attendance = nullptr,
        std::shared_ptr<const WorkerManagementRepository> projects = nullptr, QObject *parent = nullptr);
    ~DesktopWorkerAttendanceController() override;

    WorkerManagementAttendanceController *attendanceController() const { return m_attendance; }

    QList<DesktopWorkerAttendance> attendances() const;
    bool isLoading() const;
    bool hasError() const;
    std::optional<QString> errorMessage() const;
    qint64 total() const;
    int page() const;
    int pageSize() const { return m_pageSize; }
    // The names of the projects met in option pages, by id.
    const QHash<QString, QString> &projectNames() const { return m_projectNames; }
    // The applied filter; a project known only by its id is named from the option pages.
    DesktopWorkerAttendanceFilter filter() const;

    // Page 1 of the current query at the kept page size.
    QCoro::Task<void> load();
    // Page 1 with the filter's values trimmed, blank ones left out.
    QCoro::Task<void> applyFilter(DesktopWorkerAttendanceFilter filter);
    QCoro::Task<void> resetFilter();
    // That page with that page size, or page 1 when the size changed.
    QCoro::Task<void> setPage(int page, int pageSize);
    QCoro::Task<void> refresh();
    // One page of 50 selectable projects, their names kept; failures reach the caller.
    QCoro::Task<QList<WorkerManagementProjectOption>> loadProjectPage(QString keyword, int page);

    // Ticked ids and rows, in tick order.
    QStringList selectedIds() const { return m_selectedIds; }
    int selectedCount() const { return int(m_selectedIds.size()); }
    QList<DesktopWorkerAttendance> selectedAttendances() const;
    // A completed, ready record the service lets into a report, with a project and a work date, and
    // of the first ticked record's project and work date.
    bool canSelect(const DesktopWorkerAttendance &row) const;
    // Unticks a ticked row, ticks another when it may be; tells the listeners either way.
    void toggleSelection(const DesktopWorkerAttendance &row);
    void clearSelection();

    bool isAuditing() const;
    std::optional<QString> actionErrorMessage() const;
    // False at once while an audit runs, while the list loads or failed, or when the current page has
    // no completed record of that id.
    QCoro::Task<bool> audit(DesktopWorkerAttendanceDraft draft);
    // The rule the draft's figures or remark break, which `audit` refuses it with; none when they hold.
    static std::optional<QString> refusalOf(const DesktopWorkerAttendanceDraft &draft);
    void resetActionState();

    // Also detaches and disposes the attendance controller.
    void dispose() override;

private:
    void delegateChanged();
    static QCoro::Task<QList<WorkerManagementProjectOption>>
    runProjectPage(QPointer<DesktopWorkerAttendanceController> self,
                   QCoro::Task<QList<WorkerManagementProjectOption>> read);

    WorkerManagementAttendanceController *m_attendance;
    std::shared_ptr<const WorkerManagementRepository> m_projects;
    QHash<QString, QString> m_projectNames;
    int m_pageSize = 10;
    QStringList m_selectedIds;
    QHash<QString, DesktopWorkerAttendance> m_selectedRows;
};
