/*
 * Passes worker-management calls straight to one held API object and hands its coroutine tasks
 * back unchanged. Nothing is cached, checked or retried on the way, and a request's validate() is
 * not called here. The methods use a plain return rather than co_return, so they add no coroutine
 * frame of their own: once a method returns, only the API's task is left to carry the call.
 * Arguments come in by value and are moved on, which saves a second copy.
 */
#include "features/workers/worker_management_repository.h"

// The optional is tested before it is dereferenced, because reading an empty one is undefined;
// without an API a default-constructed one is held. The move empties only this constructor's own
// parameter.
WorkerManagementRepository::WorkerManagementRepository(std::optional<WorkerManagementApi> api)
    : m_api(api ? std::move(*api) : WorkerManagementApi())
{}

QCoro::Task<QList<WorkerManagementMenuItem>> WorkerManagementRepository::getConsoleMenuItems() const
{
    return m_api.getConsoleMenuItems();
}

QCoro::Task<WorkerManagementPage<WorkerManagementMember>>
WorkerManagementRepository::getMemberPage(WorkerManagementMemberQuery query) const
{
    return m_api.getMemberPage(std::move(query));
}

QCoro::Task<QList<WorkerManagementDictOption>>
WorkerManagementRepository::getDictOptions(QString dictType) const
{
    return m_api.getDictOptions(std::move(dictType));
}

QCoro::Task<QList<WorkerManagementProjectOption>>
WorkerManagementRepository::getProjectOptions(QString keyword, int pageNum) const
{
    return m_api.getProjectOptions(std::move(keyword), pageNum);
}

QCoro::Task<void> WorkerManagementRepository::auditMember(WorkerManagementMemberAuditRequest request) const
{
    return m_api.auditMember(std::move(request));
}

QCoro::Task<void> WorkerManagementRepository::leaveMember(WorkerManagementMemberLeaveRequest request) const
{
    return m_api.leaveMember(std::move(request));
}

QCoro::Task<void>
WorkerManagementRepository::updateMemberProfile(WorkerManagementMemberProfileRequest request) const
{
    return m_api.updateMemberProfile(std::move(request));
}

QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
WorkerManagementRepository::getAttendancePage(WorkerManagementAttendanceQuery query) const
{
    return m_api.getAttendancePage(std::move(query));
}

QCoro::Task<void>
WorkerManagementRepository::auditAttendance(WorkerManagementAttendanceAuditRequest request) const
{
    return m_api.auditAttendance(std::move(request));
}

QCoro::Task<WorkerManagementLaborReport>
WorkerManagementRepository::previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const
{
    return m_api.previewLaborReport(std::move(request));
}

QCoro::Task<WorkerManagementLaborReportSubmitResult>
WorkerManagementRepository::submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const
{
    return m_api.submitLaborReport(std::move(request));
}
