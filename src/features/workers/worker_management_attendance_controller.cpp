/*
 * Runs the attendance list on top of the shared list controller and keeps the set of record ids
 * chosen for a labor report. Pages and audits go through the gateway; the selection is emptied in
 * beforePageLoad and cut down to the rows that still qualify in rowsLoaded.
 */
#include "features/workers/worker_management_attendance_controller.h"

#include "features/workers/worker_management_repository.h"

WorkerManagementAttendanceController::WorkerManagementAttendanceController(
    std::shared_ptr<const WorkerManagementAttendanceGateway> gateway, QObject *parent)
    : WorkerManagementAttendanceListController(WorkerManagementAttendanceQuery{}, parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<WorkerManagementRepository>())
{}

WorkerManagementAttendanceController::~WorkerManagementAttendanceController() = default;

void WorkerManagementAttendanceController::setReportSelection(const QSet<QString> &ids)
{
    if (isDisposed()) {
        return;
    }
    // The ids are stored unchecked; they are compared with the rows only at the next
    // reconciliation. Listeners are told even when the set is the same.
    m_reportSelection = ids;
    notifyListeners();
}

QCoro::Task<WorkerManagementAttendanceListController::Page>
WorkerManagementAttendanceController::readPage(WorkerManagementAttendanceQuery query)
{
    return m_gateway->getAttendancePage(std::move(query));
}

void WorkerManagementAttendanceController::beforePageLoad()
{
    m_reportSelection.clear();
}

void WorkerManagementAttendanceController::rowsLoaded()
{
    reconcileReportSelection(rows());
}

void WorkerManagementAttendanceController::reconcileReportSelection(
    const QList<WorkerManagementAttendance> &rows)
{
    QSet<QString> kept;
    std::optional<std::pair<QString, QString>> scope;
    for (const WorkerManagementAttendance &row : rows) {
        if (!m_reportSelection.contains(row.attendanceId) || !row.canGenerateReport ||
            !row.hasKnownReportStatus() || row.reportStatus != QLatin1String("ready")) {
            continue;
        }
        // Missing and blank values are treated alike, and trimming makes " 7 " and "7" the same
        // project.
        const QString projectId = row.projectId.value_or(QString()).trimmed();
        const QString workDate = row.workDate.value_or(QString()).trimmed();
        if (projectId.isEmpty() || workDate.isEmpty()) {
            continue;
        }
        // The first row that passes all tests above sets the project and date. With chosen rows a
        // (project 1, Monday), b (project 2, Monday) and c (project 1, Monday), a and c stay.
        if (!scope) {
            scope.emplace(projectId, workDate);
        } else if (scope->first != projectId || scope->second != workDate) {
            continue;
        }
        kept.insert(row.attendanceId);
    }
    // Built from the given rows alone, so a chosen id that is not among them is dropped.
    m_reportSelection = kept;
}

QCoro::Task<bool>
WorkerManagementAttendanceController::auditAttendance(WorkerManagementAttendanceAuditRequest request)
{
    std::optional<QString> validation = request.validate();
    // The call captures the gateway and the request by value and not this, so it stays valid if
    // the controller goes away first.
    std::shared_ptr<const WorkerManagementAttendanceGateway> gateway = m_gateway;
    std::function<QCoro::Task<void>()> call = [gateway, request] {
        return gateway->auditAttendance(request);
    };
    return runAction(this, std::move(call), std::move(validation));
}
