#pragma once

#include "features/workers/worker_management_attendance.h"
#include "features/workers/worker_management_member.h"
#include "features/workers/worker_management_member_options.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The rows the worker console's screens show, made from the feature records.

// An admitted worker in the profile list.
struct DesktopWorkerProfile
{
    QString memberId;
    QString workerName;
    QString phone;
    QString auditStatus;
    QStringList projectIds;
    std::optional<QString> workType;
    std::optional<QString> employmentType;
    std::optional<QString> skillLevel;
    std::optional<QString> normalUnitPrice;
    std::optional<QString> projectScopeType;
    std::optional<QString> auditRemark;
    std::optional<QString> auditTime;
    std::optional<QString> createTime;

    static DesktopWorkerProfile fromRoot(const WorkerManagementMember &member);
};

// An entry application in the audit list: the profile's fields and the time of a leave.
struct DesktopWorkerAuditMember : DesktopWorkerProfile
{
    std::optional<QString> leaveTime;

    static DesktopWorkerAuditMember fromRoot(const WorkerManagementMember &member);
};

struct DesktopWorkerAuditOption
{
    QString value;
    QString label;
};

struct DesktopWorkerAuditProjectOption
{
    QString id;
    QString name;

    static DesktopWorkerAuditProjectOption fromRoot(const WorkerManagementProjectOption &option);
};

// The option lists of the member forms and filters.
struct DesktopWorkerAuditOptions
{
    QList<DesktopWorkerAuditOption> workTypes;
    QList<DesktopWorkerAuditOption> employmentTypes;
    QList<DesktopWorkerAuditOption> skillLevels;
    QList<DesktopWorkerAuditProjectOption> projects;

    static DesktopWorkerAuditOptions fromRoot(const WorkerManagementMemberOptions &options);
};

// A clock-in record of the attendance list; the texts a record may lack are empty.
struct DesktopWorkerAttendance
{
    QString attendanceId;
    QString workerName;
    QString phone;
    QString projectName;
    QString workDate;
    QString attendanceStatus;
    QString auditStatus;
    QString reportStatus;
    bool canGenerateReport = false;
    std::optional<QString> projectId;
    std::optional<QString> clockInTime;
    std::optional<QString> clockOutTime;
    std::optional<QString> clockInAddress;
    std::optional<QString> clockOutAddress;
    std::optional<QString> totalWorkHours;
    std::optional<QString> normalWorkHours;
    std::optional<QString> overtimeWorkHours;
    std::optional<QString> reportStatusLabel;
    std::optional<QString> disabledReason;
    std::optional<QString> abnormalReason;
    std::optional<QString> auditRemark;
    std::optional<QString> reportId;
    std::optional<QString> reportBillNo;

    static DesktopWorkerAttendance fromRoot(const WorkerManagementAttendance &record);
    // The record again, as the report generation reads the chosen rows; empty texts become none.
    WorkerManagementAttendance toRoot() const;
};
