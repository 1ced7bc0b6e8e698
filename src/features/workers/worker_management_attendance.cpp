/*
 * Reads attendance records from JSON and turns the attendance list query into request parameters.
 * Every record field goes through a typed reader, so a value the readers reject stops the record
 * with their exception. The query's filters are described once, in a table of keys and member
 * pointers, and sending, listing, reading and setting filters all go through that table. The
 * copying methods leave the original query unchanged, while setFilterValue changes the object it
 * is called on.
 */
#include "features/workers/worker_management_attendance.h"

#include "core/list/desktop_list_query_fields.h"
#include "features/workers/worker_management_value_reader.h"

namespace {

// Pairs each filter key with the member that holds it. A new filter needs both a member and a row
// here, or the four methods that use the table will not see it. The table is built on the first
// call and shared from then on.
const DesktopListFilterFields<WorkerManagementAttendanceQuery> &attendanceQueryFields()
{
    using Q = WorkerManagementAttendanceQuery;
    // Sent without a sort.
    static const DesktopListFilterFields<Q> fields =
        DesktopListFilterFields<Q>{
            {QStringLiteral("workerNameSnapshot"), &Q::workerNameSnapshot},
            {QStringLiteral("phoneSnapshot"), &Q::phoneSnapshot},
            {QStringLiteral("projectId"), &Q::projectId},
            {QStringLiteral("projectNameSnapshot"), &Q::projectNameSnapshot},
            {QStringLiteral("attendanceStatus"), &Q::attendanceStatus},
            {QStringLiteral("auditStatus"), &Q::auditStatus},
            {QStringLiteral("reportStatus"), &Q::reportStatus},
        }
            .sortedBy(nullptr);
    return fields;
}

} // namespace

// The list includes "unknown" itself, so a record with that status passes hasKnownReportStatus();
// only a text outside the list fails.
const QStringList &WorkerManagementAttendance::knownReportStatuses()
{
    static const QStringList statuses{
        QStringLiteral("open"),
        QStringLiteral("ready"),
        QStringLiteral("pending_confirm"),
        QStringLiteral("approval_pending"),
        QStringLiteral("approved"),
        QStringLiteral("rejected"),
        QStringLiteral("voided"),
        QStringLiteral("unknown"),
    };
    return statuses;
}

bool WorkerManagementAttendance::hasKnownReportStatus() const
{
    // The comparison is exact and case-sensitive: "ready" is known, "Ready" or "ready " is not.
    return knownReportStatuses().contains(reportStatus);
}

bool WorkerManagementAttendance::canSelectForReport() const
{
    // Both conditions are needed: a record flagged canGenerateReport but already "approved" is not
    // selectable. WorkerManagementAttendanceController::reconcileReportSelection tests the same
    // rule on its own, so a change here has to be made there too.
    return canGenerateReport && reportStatus == QLatin1String("ready");
}

// Builds the record field by field. A FormatError from any reader leaves this method, and for a
// page readRawPage turns it into one ApiException, so one bad record fails the page.
WorkerManagementAttendance WorkerManagementAttendance::fromJson(const Json &map)
{
    // The explicit reference return type matters: without it the lambda would return a copy of
    // each JSON value.
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    // The key serves twice, to find the value and to name the field to the reader, so the two
    // cannot drift apart.
    const auto optionalText = [&field](const char *key) {
        return readWorkerManagementOptionalText(field(key), QLatin1String(key));
    };
    // Hours stay decimal text and never pass through a double here, which avoids binary rounding
    // in values used for labor accounting.
    const auto decimal = [&field](const char *key) {
        return readWorkerManagementDecimalText(field(key), QLatin1String(key));
    };
    WorkerManagementAttendance record;
    record.attendanceId = readWorkerManagementId(field("attendanceId"));
    record.workerNameSnapshot = optionalText("workerNameSnapshot");
    record.phoneSnapshot = optionalText("phoneSnapshot");
    record.projectId = readWorkerManagementOptionalId(field("projectId"));
    record.projectNameSnapshot = optionalText("projectNameSnapshot");
    record.workDate = optionalText("workDate");
    record.clockInTime = optionalText("clockInTime");
    record.clockOutTime = optionalText("clockOutTime");
    record.clockInAddress = optionalText("clockInAddress");
    record.clockOutAddress = optionalText("clockOutAddress");
    record.totalWorkHours = decimal("totalWorkHours");
    record.normalWorkHours = decimal("normalWorkHours");
    record.overtimeWorkHours = decimal("overtimeWorkHours");
    record.attendanceStatus =
        readWorkerManagementText(field("attendanceStatus"), QStringLiteral("attendanceStatus"));
    record.auditStatus = readWorkerManagementText(field("auditStatus"), QStringLiteral("auditStatus"));
    record.reportStatus = readWorkerManagementText(field("reportStatus"), QStringLiteral("reportStatus"));
    record.reportStatusLabel = optionalText("reportStatusLabel");
    record.canGenerateReport =
        readWorkerManagementBool(field("canGenerateReport"), QStringLiteral("canGenerateReport"));
    record.disabledReason = optionalText("disabledReason");
    record.abnormalReason = optionalText("abnormalReason");
    record.auditRemark = optionalText("auditRemark");
    record.reportId = readWorkerManagementOptionalId(field("reportId"));
    record.reportBillNo = optionalText("reportBillNo");
    // The results of these five reads are dropped on purpose; the calls remain because a reader
    // that rejects a value still makes the whole record fail.
    readWorkerManagementOptionalId(field("memberId"));
    readWorkerManagementOptionalId(field("workerId"));
    optionalText("projectNo");
    optionalText("auditTime");
    optionalText("createTime");
    return record;
}

WorkerManagementAttendanceQuery WorkerManagementAttendanceQuery::copyWith(int page,
                                                                          std::optional<int> size) const
{
    WorkerManagementAttendanceQuery copy = *this;
    copy.pageNum = page;
    // Without a size the current one stays: page 3 of size 20 with copyWith(4) gives page 4 of
    // size 20, and copyWith(1, 50) gives page 1 of size 50. Neither number is range-checked.
    if (size) {
        copy.pageSize = *size;
    }
    return copy;
}

QueryParameters WorkerManagementAttendanceQuery::toQueryParameters() const
{
    return attendanceQueryFields().parameters(*this);
}

QStringList WorkerManagementAttendanceQuery::filterKeys()
{
    return attendanceQueryFields().keys();
}

QString WorkerManagementAttendanceQuery::filterValue(const QString &key) const
{
    return attendanceQueryFields().value(*this, key);
}

void WorkerManagementAttendanceQuery::setFilterValue(const QString &key, const QString &value)
{
    attendanceQueryFields().set(*this, key, value);
}

WorkerManagementAttendanceQuery WorkerManagementAttendanceQuery::withOrderBy(const QString &column,
                                                                             const QString &direction) const
{
    // The column and direction are kept on the copy only; the field table is built with
    // sortedBy(nullptr), so they do not reach the request. The page number stays as it is.
    WorkerManagementAttendanceQuery copy = *this;
    copy.orderByColumn = column;
    copy.isAsc = direction;
    return copy;
}

WorkerManagementAttendanceQuery
WorkerManagementAttendanceQuery::withDateRange(std::optional<QString> begin, std::optional<QString> end) const
{
    WorkerManagementAttendanceQuery copy = *this;
    // A new range changes which records match, so an old page number could lie past the end.
    // Filters and page size are kept, and a bound given as nullopt clears the earlier one.
    copy.pageNum = 1;
    copy.beginTime = std::move(begin);
    copy.endTime = std::move(end);
    return copy;
}
