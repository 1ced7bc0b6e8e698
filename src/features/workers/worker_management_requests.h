#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What the member and attendance actions send. Each is built from the texts a dialog holds and
// normalises them; validate() gives the first failing rule's message, and toJson() the body in its
// fixed key order.

// The decision on a worker's entry application.
class WorkerManagementMemberAuditRequest final
{
public:
    WorkerManagementMemberAuditRequest(const QString &memberId, const QString &auditStatus,
                                       const QString &workType, const QString &employmentType,
                                       const QString &skillLevel, const QString &normalUnitPrice,
                                       const QString &projectScopeType, const QStringList &projectIds,
                                       const QString &auditRemark);

    const QString &memberId() const { return m_memberId; }
    const QString &auditStatus() const { return m_auditStatus; }
    const std::optional<QString> &normalUnitPrice() const { return m_normalUnitPrice; }
    const QStringList &projectIds() const { return m_projectIds; }
    const std::optional<QString> &auditRemark() const { return m_auditRemark; }

    // A rejection needs a remark; an approval the working terms of a profile.
    std::optional<QString> validate() const;
    // "projectIds" only on an approval, then always (an empty list too).
    Json toJson() const;

private:
    QString m_memberId;
    QString m_auditStatus;
    std::optional<QString> m_workType;
    std::optional<QString> m_employmentType;
    std::optional<QString> m_skillLevel;
    std::optional<QString> m_normalUnitPrice;
    std::optional<QString> m_projectScopeType;
    QStringList m_projectIds;
    std::optional<QString> m_auditRemark;
};

// A worker's leave.
class WorkerManagementMemberLeaveRequest final
{
public:
    WorkerManagementMemberLeaveRequest(const QString &memberId, const QString &leaveReason);

    const QString &memberId() const { return m_memberId; }
    const QString &leaveReason() const { return m_leaveReason; }

    std::optional<QString> validate() const;
    Json toJson() const;

private:
    QString m_memberId;
    QString m_leaveReason;
};

// The working terms of an admitted worker; every key is sent, empty ones too.
class WorkerManagementMemberProfileRequest final
{
public:
    WorkerManagementMemberProfileRequest(const QString &memberId, const QString &workType,
                                         const QString &employmentType, const QString &skillLevel,
                                         const QString &normalUnitPrice, const QString &projectScopeType,
                                         const QStringList &projectIds);

    const QString &memberId() const { return m_memberId; }

    std::optional<QString> validate() const;
    Json toJson() const;

private:
    QString m_memberId;
    QString m_workType;
    QString m_employmentType;
    QString m_skillLevel;
    QString m_normalUnitPrice;
    QString m_projectScopeType;
    QStringList m_projectIds;
};

// The decision on, and the correction of, one attendance record.
class WorkerManagementAttendanceAuditRequest final
{
public:
    WorkerManagementAttendanceAuditRequest(const QString &attendanceId, const QString &auditStatus,
                                           const QString &normalWorkHours, const QString &overtimeWorkHours,
                                           const QString &auditRemark);

    const QString &attendanceId() const { return m_attendanceId; }

    // Absent hours are valid, and a rejection needs no remark.
    std::optional<QString> validate() const;
    Json toJson() const;

private:
    QString m_attendanceId;
    QString m_auditStatus;
    std::optional<QString> m_normalWorkHours;
    std::optional<QString> m_overtimeWorkHours;
    std::optional<QString> m_auditRemark;
};

// The ids of the attendance records a report is made of, each trimmed, in the order given.
QStringList workerManagementAttendanceIds(const QStringList &ids);
// "请选择打卡记录" without ids, "打卡记录ID不能为空" for an empty one, "打卡记录不能重复" for a repeat.
std::optional<QString> validateWorkerManagementAttendanceIds(const QStringList &trimmedIds);
