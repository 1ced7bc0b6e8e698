#pragma once

#include "features/workers/worker_management_attendance.h"
#include "features/workers/worker_management_labor_report.h"
#include "features/workers/worker_management_member.h"
#include "features/workers/worker_management_member_options.h"
#include "features/workers/worker_management_menu_item.h"
#include "features/workers/worker_management_page.h"
#include "features/workers/worker_management_requests.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

// The narrow sources the worker controllers depend on; the repository serves all of them, and the
// av adapters serve those of their domain. Every call throws on failure.

// The console menu.
class WorkerManagementGateway
{
public:
    virtual ~WorkerManagementGateway() = default;
    virtual QCoro::Task<QList<WorkerManagementMenuItem>> getConsoleMenuItems() const = 0;
};

// The member list with its option reads and actions.
class WorkerManagementMemberGateway
{
public:
    virtual ~WorkerManagementMemberGateway() = default;
    virtual QCoro::Task<WorkerManagementPage<WorkerManagementMember>>
    getMemberPage(WorkerManagementMemberQuery query) const = 0;
    virtual QCoro::Task<QList<WorkerManagementDictOption>> getDictOptions(QString dictType) const = 0;
    // One page of 50 selectable projects.
    virtual QCoro::Task<QList<WorkerManagementProjectOption>> getProjectOptions(QString keyword,
                                                                                int pageNum) const = 0;
    virtual QCoro::Task<void> auditMember(WorkerManagementMemberAuditRequest request) const = 0;
    virtual QCoro::Task<void> leaveMember(WorkerManagementMemberLeaveRequest request) const = 0;
    virtual QCoro::Task<void> updateMemberProfile(WorkerManagementMemberProfileRequest request) const = 0;
};

// The attendance list and its audit.
class WorkerManagementAttendanceGateway
{
public:
    virtual ~WorkerManagementAttendanceGateway() = default;
    virtual QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
    getAttendancePage(WorkerManagementAttendanceQuery query) const = 0;
    virtual QCoro::Task<void> auditAttendance(WorkerManagementAttendanceAuditRequest request) const = 0;
};

// The labour report made from attendance.
class WorkerManagementLaborReportGateway
{
public:
    virtual ~WorkerManagementLaborReportGateway() = default;
    virtual QCoro::Task<WorkerManagementLaborReport>
    previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const = 0;
    virtual QCoro::Task<WorkerManagementLaborReportSubmitResult>
    submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const = 0;
};
