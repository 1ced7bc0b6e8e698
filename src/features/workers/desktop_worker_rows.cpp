/*
 * Copies rows and options from the worker feature's records into the desktop page's own types.
 * Members and options go one way; attendance goes both ways, as toRoot rebuilds a record from a
 * row. Four optional attendance texts become plain ones in a row, with absent stored as empty, and
 * noneWhenEmpty turns them back. A field added to attendance has to be copied in both directions,
 * or the round trip loses it.
 */
#include "features/workers/desktop_worker_rows.h"

namespace {

// Null and empty strings both count as empty, but a text of spaces stays a text, since nothing is
// trimmed.
std::optional<QString> noneWhenEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QList<DesktopWorkerAuditOption> desktopDictOptions(const QList<WorkerManagementDictOption> &options)
{
    QList<DesktopWorkerAuditOption> converted;
    converted.reserve(options.size());
    for (const WorkerManagementDictOption &option : options) {
        // Filled by position: the stored code first, then the text shown for it.
        converted.append({option.dictValue, option.dictLabel});
    }
    return converted;
}

} // namespace

DesktopWorkerProfile DesktopWorkerProfile::fromRoot(const WorkerManagementMember &member)
{
    // Positional too, so the order must match the fields of DesktopWorkerProfile. Two fields of
    // the same type swapped here would still compile, and a field added at the end of the struct
    // would silently keep its default.
    return {member.memberId,        member.workerNameSnapshot, member.phoneSnapshot,  member.auditStatus,
            member.projectIds,      member.workType,           member.employmentType, member.skillLevel,
            member.normalUnitPrice, member.projectScopeType,   member.auditRemark,    member.auditTime,
            member.createTime};
}

DesktopWorkerAuditMember DesktopWorkerAuditMember::fromRoot(const WorkerManagementMember &member)
{
    DesktopWorkerAuditMember row;
    // Assigns only the profile part of the row through its base type, so whatever the profile
    // conversion copies reaches audit rows as well. The audit row's own field is filled separately
    // afterwards.
    static_cast<DesktopWorkerProfile &>(row) = DesktopWorkerProfile::fromRoot(member);
    row.leaveTime = member.leaveTime;
    return row;
}

DesktopWorkerAuditProjectOption
DesktopWorkerAuditProjectOption::fromRoot(const WorkerManagementProjectOption &option)
{
    return {option.projectId, option.projectName};
}

DesktopWorkerAuditOptions DesktopWorkerAuditOptions::fromRoot(const WorkerManagementMemberOptions &options)
{
    DesktopWorkerAuditOptions converted;
    converted.workTypes = desktopDictOptions(options.workTypes);
    converted.employmentTypes = desktopDictOptions(options.employmentTypes);
    converted.skillLevels = desktopDictOptions(options.skillLevels);
    // Projects keep their order, and repeated ones are not merged.
    for (const WorkerManagementProjectOption &project : options.projects) {
        converted.projects.append(DesktopWorkerAuditProjectOption::fromRoot(project));
    }
    return converted;
}

DesktopWorkerAttendance DesktopWorkerAttendance::fromRoot(const WorkerManagementAttendance &record)
{
    DesktopWorkerAttendance row;
    row.attendanceId = record.attendanceId;
    // For this and the next three texts a row cannot tell an absent value from an empty one.
    row.workerName = record.workerNameSnapshot.value_or(QString());
    row.phone = record.phoneSnapshot.value_or(QString());
    row.projectName = record.projectNameSnapshot.value_or(QString());
    row.workDate = record.workDate.value_or(QString());
    row.attendanceStatus = record.attendanceStatus;
    row.auditStatus = record.auditStatus;
    row.reportStatus = record.reportStatus;
    // Copied, not worked out from the statuses: changing a status on a row later leaves this flag
    // and disabledReason as they were.
    row.canGenerateReport = record.canGenerateReport;
    row.projectId = record.projectId;
    row.clockInTime = record.clockInTime;
    row.clockOutTime = record.clockOutTime;
    row.clockInAddress = record.clockInAddress;
    row.clockOutAddress = record.clockOutAddress;
    // The three hour values are copied separately and never summed here, so raising the overtime
    // of a row does not raise its total.
    row.totalWorkHours = record.totalWorkHours;
    row.normalWorkHours = record.normalWorkHours;
    row.overtimeWorkHours = record.overtimeWorkHours;
    row.reportStatusLabel = record.reportStatusLabel;
    row.disabledReason = record.disabledReason;
    row.abnormalReason = record.abnormalReason;
    row.auditRemark = record.auditRemark;
    row.reportId = record.reportId;
    row.reportBillNo = record.reportBillNo;
    return row;
}

// Gives the record type that the report generation's load and retry take. It starts from a default
// record, so anything a row does not carry comes back as that default.
WorkerManagementAttendance DesktopWorkerAttendance::toRoot() const
{
    WorkerManagementAttendance record;
    record.attendanceId = attendanceId;
    // An absent name became empty in fromRoot and is absent again here. A name that was present
    // but empty also returns as absent, so for these four texts the round trip is exact except for
    // that case.
    record.workerNameSnapshot = noneWhenEmpty(workerName);
    record.phoneSnapshot = noneWhenEmpty(phone);
    record.projectNameSnapshot = noneWhenEmpty(projectName);
    record.workDate = noneWhenEmpty(workDate);
    record.attendanceStatus = attendanceStatus;
    record.auditStatus = auditStatus;
    record.reportStatus = reportStatus;
    record.canGenerateReport = canGenerateReport;
    record.projectId = projectId;
    record.clockInTime = clockInTime;
    record.clockOutTime = clockOutTime;
    record.clockInAddress = clockInAddress;
    record.clockOutAddress = clockOutAddress;
    record.totalWorkHours = totalWorkHours;
    record.normalWorkHours = normalWorkHours;
    record.overtimeWorkHours = overtimeWorkHours;
    record.reportStatusLabel = reportStatusLabel;
    record.disabledReason = disabledReason;
    record.abnormalReason = abnormalReason;
    record.auditRemark = auditRemark;
    record.reportId = reportId;
    record.reportBillNo = reportBillNo;
    return record;
}
