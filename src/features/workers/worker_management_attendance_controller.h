#pragma once

#include "features/workers/worker_management_gateways.h"
#include "features/workers/worker_management_list_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QSet>

#include <memory>

using WorkerManagementAttendanceListController =
    WorkerManagementListController<WorkerManagementAttendance, WorkerManagementAttendanceQuery>;

// The attendance list, its audit and the records chosen for one labour report: a report takes
// records of one project and one work date only, so every load keeps only the chosen records that can
// still go into one report together.
class WorkerManagementAttendanceController final : public WorkerManagementAttendanceListController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerManagementAttendanceController)

public:
    // Page 1, page size 20, no filters; the factory routes over the management client without a
    // gateway.
    explicit WorkerManagementAttendanceController(
        std::shared_ptr<const WorkerManagementAttendanceGateway> gateway = nullptr,
        QObject *parent = nullptr);
    ~WorkerManagementAttendanceController() override;

    const std::shared_ptr<const WorkerManagementAttendanceGateway> &gateway() const { return m_gateway; }

    // The ids chosen for a report. `loadPage` empties them; every load that counts keeps only those
    // of its rows that still qualify.
    const QSet<QString> &reportSelection() const { return m_reportSelection; }
    void setReportSelection(const QSet<QString> &ids);

    // True when the record was audited and the list read again.
    QCoro::Task<bool> auditAttendance(WorkerManagementAttendanceAuditRequest request);

protected:
    QString idOf(const WorkerManagementAttendance &row) const override { return row.attendanceId; }
    QCoro::Task<Page> readPage(WorkerManagementAttendanceQuery query) override;
    void beforePageLoad() override;
    void rowsLoaded() override;

private:
    // Walking the rows in page order, a chosen record stays while it can be reported, has a project
    // and a work date, and shares them with the first record that stayed.
    void reconcileReportSelection(const QList<WorkerManagementAttendance> &rows);

    std::shared_ptr<const WorkerManagementAttendanceGateway> m_gateway;
    QSet<QString> m_reportSelection;
};
