#pragma once

#include "core/net/api_operations.h"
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

// The worker management service calls over five operations (get, the same get with a query, the raw
// get, post and put), so that the av adapters can map and re-check each of them. Every failure is
// thrown: a failed envelope as ApiException with the service's message (a blank one gives the call's
// own text) and the code; a malformed reply as ApiException with the call's format text and the code.
class WorkerManagementApi final
{
public:
    // The management realm's client by default.
    explicit WorkerManagementApi(ApiOperations operations = ApiOperations::management());

    const ApiOperations &operations() const { return m_operations; }

    // "/erp/selector/project/options": 50 selectable projects a page, by name when a keyword is given.
    QCoro::Task<QList<WorkerManagementProjectOption>> getProjectOptions(QString keyword, int pageNum) const;
    // "/system/dict/data/type/" and the trimmed type as one path segment; a blank type, one holding
    // "/" or one that is no path segment fails at once with the ArgumentError "字典类型无效".
    QCoro::Task<QList<WorkerManagementDictOption>> getDictOptions(QString dictType) const;
    QCoro::Task<WorkerManagementPage<WorkerManagementMember>>
    getMemberPage(WorkerManagementMemberQuery query) const;
    QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
    getAttendancePage(WorkerManagementAttendanceQuery query) const;

    // "/mobile/menu/worker-management": null data gives no items.
    QCoro::Task<QList<WorkerManagementMenuItem>> getConsoleMenuItems() const;
    QCoro::Task<void> auditMember(WorkerManagementMemberAuditRequest request) const;
    QCoro::Task<void> leaveMember(WorkerManagementMemberLeaveRequest request) const;
    QCoro::Task<void> updateMemberProfile(WorkerManagementMemberProfileRequest request) const;
    QCoro::Task<void> auditAttendance(WorkerManagementAttendanceAuditRequest request) const;
    // An invalid request fails with an ArgumentError carrying its message, and nothing is sent.
    QCoro::Task<WorkerManagementLaborReport>
    previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const;
    QCoro::Task<WorkerManagementLaborReportSubmitResult>
    submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const;

    // A raw body's "code" when it is an integer, else -1.
    static int rawResponseCode(const Json &body);
    // Returns when the raw body's code is 0 or 200; otherwise throws ApiException with "msg" (or
    // "message" when "msg" is missing or null) as sent when it is a text that is not blank, else the
    // fallback, and the code.
    static void requireRawSuccess(const Json &body, const QString &fallback);

private:
    ApiOperations m_operations;
};
