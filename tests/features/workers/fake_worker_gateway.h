/*
 * Answers worker calls from replies a test prepares, without any service behind it. A call first
 * notes its name, and where useful its query or body, and then awaits the next reply of the
 * matching `HeldReplies`. The four plain writes share one reply source, while preview and submit
 * have their own. The functions at the end build pages and rows to feed in as replies.
 */
#pragma once

#include "features/workers/worker_management_gateways.h"

#include "support/held_replies.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

// A scripted gateway of every worker call: each reply is given at once or held for the test, and every
// call is recorded by name (with its page or id where that tells calls apart).
class FakeWorkerGateway final : public WorkerManagementGateway,
                                public WorkerManagementMemberGateway,
                                public WorkerManagementAttendanceGateway,
                                public WorkerManagementLaborReportGateway
{
public:
    using MemberPage = WorkerManagementPage<WorkerManagementMember>;
    using AttendancePage = WorkerManagementPage<WorkerManagementAttendance>;

    // The reply sources and the records are mutable because the gateway methods are const, yet
    // each call takes a reply and adds to the records.
    mutable HeldReplies<QList<WorkerManagementMenuItem>> menu;
    mutable HeldReplies<MemberPage> memberPage;
    // The page a query reads, when set; else `memberPage`.
    std::function<MemberPage(const WorkerManagementMemberQuery &)> memberPages;
    mutable HeldReplies<QList<WorkerManagementDictOption>> dict;
    mutable HeldReplies<QList<WorkerManagementProjectOption>> projects;
    // Shared by member audit, leave, profile and attendance audit, so holding or failing it
    // affects whichever of them is called next. The bool only marks completion and is dropped.
    mutable HeldReplies<bool> write;
    mutable HeldReplies<AttendancePage> attendancePage;
    std::function<AttendancePage(const WorkerManagementAttendanceQuery &)> attendancePages;
    mutable HeldReplies<WorkerManagementLaborReport> preview;
    mutable HeldReplies<WorkerManagementLaborReportSubmitResult> submit;

    mutable QStringList calls;
    mutable QList<WorkerManagementMemberQuery> memberQueries;
    mutable QList<WorkerManagementAttendanceQuery> attendanceQueries;
    // Bodies of the four plain writes and of the report submit, in call order. A preview is noted
    // in `calls` alone.
    mutable QList<Json> writes;

    QCoro::Task<QList<WorkerManagementMenuItem>> getConsoleMenuItems() const override
    {
        calls.append(QStringLiteral("menu"));
        return awaitHeldReply(menu.next());
    }
    QCoro::Task<MemberPage> getMemberPage(WorkerManagementMemberQuery query) const override
    {
        // Page 2 of 10 rows is recorded as "members 2/10".
        calls.append(QStringLiteral("members %1/%2").arg(query.pageNum).arg(query.pageSize));
        memberQueries.append(query);
        // A hold or a failure set on `memberPage` wins over the `memberPages` function, so a test
        // that computes its pages can still delay or fail one of them.
        if (memberPages && !memberPage.hold && !memberPage.failure) {
            SharedResult<MemberPage> reply;
            // The value is set before the reply is awaited, so nothing has to release it.
            reply.setValue(memberPages(query));
            return awaitHeldReply(reply);
        }
        return awaitHeldReply(memberPage.next());
    }
    QCoro::Task<QList<WorkerManagementDictOption>> getDictOptions(QString dictType) const override
    {
        calls.append(QStringLiteral("dict ") + dictType);
        return awaitHeldReply(dict.next());
    }
    QCoro::Task<QList<WorkerManagementProjectOption>> getProjectOptions(QString keyword,
                                                                        int pageNum) const override
    {
        // An empty keyword still leaves its place, so page 1 without a keyword reads "projects",
        // two spaces, "1".
        calls.append(QStringLiteral("projects %1 %2").arg(keyword).arg(pageNum));
        return awaitHeldReply(projects.next());
    }
    QCoro::Task<void> auditMember(WorkerManagementMemberAuditRequest request) const override
    {
        return recordWrite(QStringLiteral("audit"), request.toJson());
    }
    QCoro::Task<void> leaveMember(WorkerManagementMemberLeaveRequest request) const override
    {
        return recordWrite(QStringLiteral("leave"), request.toJson());
    }
    QCoro::Task<void> updateMemberProfile(WorkerManagementMemberProfileRequest request) const override
    {
        return recordWrite(QStringLiteral("profile"), request.toJson());
    }
    QCoro::Task<AttendancePage> getAttendancePage(WorkerManagementAttendanceQuery query) const override
    {
        calls.append(QStringLiteral("attendance %1/%2").arg(query.pageNum).arg(query.pageSize));
        attendanceQueries.append(query);
        // Same precedence as for member pages: the function answers only while `attendancePage`
        // neither holds nor fails.
        if (attendancePages && !attendancePage.hold && !attendancePage.failure) {
            SharedResult<AttendancePage> reply;
            reply.setValue(attendancePages(query));
            return awaitHeldReply(reply);
        }
        return awaitHeldReply(attendancePage.next());
    }
    QCoro::Task<void> auditAttendance(WorkerManagementAttendanceAuditRequest request) const override
    {
        return recordWrite(QStringLiteral("attendance audit"), request.toJson());
    }
    QCoro::Task<WorkerManagementLaborReport>
    previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const override
    {
        // The ids are joined with commas, so records 501 and 502 give "preview 501,502".
        calls.append(QStringLiteral("preview ") + request.attendanceIds().join(QLatin1Char(',')));
        return awaitHeldReply(preview.next());
    }
    QCoro::Task<WorkerManagementLaborReportSubmitResult>
    submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const override
    {
        calls.append(QStringLiteral("submit ") + request.attendanceIds().join(QLatin1Char(',')));
        writes.append(request.toJson());
        return awaitHeldReply(submit.next());
    }

    // The calls whose names start with the prefix.
    int callCount(const QString &prefix) const
    {
        // Matching is by prefix, so "attendance" counts both page reads such as "attendance 1/10"
        // and "attendance audit". Pass a longer prefix to tell them apart.
        int count = 0;
        for (const QString &call : calls) {
            count += call.startsWith(prefix) ? 1 : 0;
        }
        return count;
    }

private:
    // Not a coroutine itself, so the name and body are on record as soon as the method is called,
    // even while the reply is held.
    QCoro::Task<void> recordWrite(const QString &name, Json body) const
    {
        calls.append(name);
        writes.append(std::move(body));
        return awaitWrite(write.next());
    }
    // Turns the bool reply into a void task. The reply is taken by value so that the coroutine
    // keeps it for as long as it waits.
    static QCoro::Task<void> awaitWrite(SharedResult<bool> reply) { co_await reply; }
};

// The rows of a page with the given total.
template <typename Row>
WorkerManagementPage<Row> fakeWorkerPage(QList<Row> rows, qint64 total)
{
    // The total is independent of the rows passed, so a page of 2 rows can report 30 and make
    // further pages expected.
    return WorkerManagementPage<Row>{std::move(rows), total};
}

inline WorkerManagementMember fakeWorkerMember(const QString &id, const QString &status)
{
    // Fields not set here keep their defaults. Id "5" gives the name "工人5".
    WorkerManagementMember member;
    member.memberId = id;
    member.workerNameSnapshot = QStringLiteral("工人") + id;
    member.auditStatus = status;
    return member;
}

// A completed, ready record of a project on a day.
inline WorkerManagementAttendance fakeWorkerAttendance(const QString &id, const QString &projectId,
                                                       const QString &workDate)
{
    WorkerManagementAttendance record;
    record.attendanceId = id;
    record.projectId = projectId;
    record.workDate = workDate;
    record.attendanceStatus = QStringLiteral("completed");
    record.auditStatus = QStringLiteral("approved");
    record.reportStatus = QStringLiteral("ready");
    // The flag is set apart from the three statuses and does not follow them, so a test that
    // changes a status must change the flag too if it needs both to agree.
    record.canGenerateReport = true;
    return record;
}
