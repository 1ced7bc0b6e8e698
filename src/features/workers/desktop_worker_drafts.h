#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What the worker dialogs hand to the desktop controllers: the texts as typed, untrimmed (the
// requests normalise them), and the filters of the lists.

struct DesktopWorkerAuditDraft
{
    QString memberId;
    QString auditStatus;
    QString workType;
    QString employmentType;
    QString skillLevel;
    QString normalUnitPrice;
    QString projectScopeType;
    QStringList projectIds;
    QString auditRemark;
};

struct DesktopWorkerLeaveDraft
{
    QString memberId;
    QString leaveReason;
};

struct DesktopWorkerProfileDraft
{
    QString memberId;
    QString workType;
    QString employmentType;
    QString skillLevel;
    QString normalUnitPrice;
    QString projectScopeType;
    QStringList projectIds;
};

struct DesktopWorkerAttendanceDraft
{
    QString attendanceId;
    QString auditStatus;
    QString normalWorkHours;
    QString overtimeWorkHours;
    QString auditRemark;
};

// The profile list's filter; the empty filter has all three empty.
struct DesktopWorkerProfileFilter
{
    QString memberId;
    QString workerName;
    QString phone;
};

// The attendance list's filter.
struct DesktopWorkerAttendanceFilter
{
    QString workerName;
    QString phone;
    QString projectName;
    std::optional<QString> projectId;
    std::optional<QString> attendanceStatus;
    std::optional<QString> auditStatus;
    std::optional<QString> reportStatus;
    QString beginDate;
    QString endDate;
};
