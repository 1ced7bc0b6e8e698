#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One clock-in record: one worker on one work date at one project.
struct WorkerManagementAttendance
{
    QString attendanceId;
    std::optional<QString> workerNameSnapshot;
    std::optional<QString> phoneSnapshot;
    std::optional<QString> projectId;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> workDate;
    std::optional<QString> clockInTime;
    std::optional<QString> clockOutTime;
    std::optional<QString> clockInAddress;
    std::optional<QString> clockOutAddress;
    // Decimal texts as the service sent them.
    std::optional<QString> totalWorkHours;
    std::optional<QString> normalWorkHours;
    std::optional<QString> overtimeWorkHours;
    // "open", "completed" or "abnormal".
    QString attendanceStatus;
    // "pending", "approved" or "rejected".
    QString auditStatus;
    // One of knownReportStatuses() as a rule.
    QString reportStatus;
    std::optional<QString> reportStatusLabel;
    bool canGenerateReport = false;
    std::optional<QString> disabledReason;
    std::optional<QString> abnormalReason;
    std::optional<QString> auditRemark;
    std::optional<QString> reportId;
    std::optional<QString> reportBillNo;

    // "open", "ready", "pending_confirm", "approval_pending", "approved", "rejected", "voided", "unknown".
    static const QStringList &knownReportStatuses();
    bool hasKnownReportStatus() const;
    // The service allows a report and the record is "ready".
    bool canSelectForReport() const;

    // "memberId" and "workerId" (ids), "projectNo", "auditTime" and "createTime" (texts) are read for
    // their types and not kept.
    static WorkerManagementAttendance fromJson(const Json &map);
};

// The attendance list query. Blank filters are not sent; the others are sent trimmed, the range as
// "params[beginTime]" and "params[endTime]" in the form the filter gave it.
struct WorkerManagementAttendanceQuery
{
    int pageNum = 1;
    int pageSize = 20;
    QString workerNameSnapshot;
    QString phoneSnapshot;
    QString projectId;
    QString projectNameSnapshot;
    QString attendanceStatus;
    QString auditStatus;
    QString reportStatus;
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // The list is not sorted; the shared list controller asks for the two all the same.
    QString orderByColumn;
    QString isAsc;

    WorkerManagementAttendanceQuery copyWith(int page, std::optional<int> size = std::nullopt) const;
    QueryParameters toQueryParameters() const;

    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);
    WorkerManagementAttendanceQuery withPage(int page) const { return copyWith(page); }
    WorkerManagementAttendanceQuery withOrderBy(const QString &column, const QString &direction) const;
    WorkerManagementAttendanceQuery withDateRange(std::optional<QString> begin,
                                                  std::optional<QString> end) const;
};
