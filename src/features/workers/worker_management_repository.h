#pragma once

#include "features/workers/worker_management_api.h"
#include "features/workers/worker_management_gateways.h"

#include <optional>

// The gateway the worker controllers hold: it forwards every call to its API, the factory routes
// over the management realm's client unless an API is handed over.
class WorkerManagementRepository final : public WorkerManagementGateway,
                                         public WorkerManagementMemberGateway,
                                         public WorkerManagementAttendanceGateway,
                                         public WorkerManagementLaborReportGateway
{
public:
    explicit WorkerManagementRepository(std::optional<WorkerManagementApi> api = std::nullopt);

    // Paged project look-ups go to the API directly.
    const WorkerManagementApi &api() const { return m_api; }

    QCoro::Task<QList<WorkerManagementMenuItem>> getConsoleMenuItems() const override;
    QCoro::Task<WorkerManagementPage<WorkerManagementMember>>
    getMemberPage(WorkerManagementMemberQuery query) const override;
    QCoro::Task<QList<WorkerManagementDictOption>> getDictOptions(QString dictType) const override;
    // The page size is always 50.
    QCoro::Task<QList<WorkerManagementProjectOption>> getProjectOptions(QString keyword = {},
                                                                        int pageNum = 1) const override;
    QCoro::Task<void> auditMember(WorkerManagementMemberAuditRequest request) const override;
    QCoro::Task<void> leaveMember(WorkerManagementMemberLeaveRequest request) const override;
    QCoro::Task<void> updateMemberProfile(WorkerManagementMemberProfileRequest request) const override;
    QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
    getAttendancePage(WorkerManagementAttendanceQuery query) const override;
    QCoro::Task<void> auditAttendance(WorkerManagementAttendanceAuditRequest request) const override;
    QCoro::Task<WorkerManagementLaborReport>
    previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const override;
    QCoro::Task<WorkerManagementLaborReportSubmitResult>
    submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const override;

private:
    WorkerManagementApi m_api;
};
