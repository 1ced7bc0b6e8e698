#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One person's row of a labour report made from attendance. Its values pass through as the service
// gave them: decimal texts stay as they arrived, and keys the client does not know go back first.
struct WorkerManagementLaborReportItem
{
    std::optional<QString> itemId;
    std::optional<QString> attendanceId;
    QString userId;
    QString userName;
    QString workType;
    QString employmentType;
    QString skillLevel;
    std::optional<QString> normalShiftCount;
    std::optional<QString> normalUnitPrice;
    std::optional<QString> overtimeShiftCount;
    std::optional<QString> overtimeHours;
    std::optional<QString> overtimeUnitPrice;
    std::optional<QString> salaryAmount;
    QString remark;
    // The keys this row does not know, in the order they arrived.
    Json extraFields = Json::object();

    static WorkerManagementLaborReportItem fromJson(const Json &map);
    // The unknown keys first, then the known ones; absent optional values are left out.
    Json toJson() const;
};

// The labour report the service proposes for attendance records of one project and one work date,
// sent back edited for approval. The client computes none of its amounts, and its totals are read
// but never sent back.
struct WorkerManagementLaborReport
{
    QString projectId;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    QString reportDate;
    QString sceneType;
    std::optional<QString> calculationRuleId;
    std::optional<qint64> calculationRuleVersion;
    std::optional<qint64> normalShiftMinutes;
    std::optional<qint64> overtimeShiftMinutes;
    std::optional<QString> totalWorkHours;
    std::optional<QString> totalSalaryAmount;
    QString remark;
    QList<WorkerManagementLaborReportItem> items;
    Json extraFields = Json::object();

    static WorkerManagementLaborReport fromJson(const Json &map);
    // The unknown keys first, then the known ones but the totals; a copy the report does not share.
    Json toJson() const;
    // "项目ID不能为空", "用工日期不能为空", "用工场景不能为空", "用工核算明细不能为空", or none.
    std::optional<QString> validate() const;
    // The same report with these items and remark and, when one is given, this scene type.
    WorkerManagementLaborReport copyWith(QList<WorkerManagementLaborReportItem> newItems, QString newRemark,
                                         std::optional<QString> newSceneType = std::nullopt) const;
};

// The records a preview is asked for.
class WorkerManagementLaborReportPreviewRequest final
{
public:
    explicit WorkerManagementLaborReportPreviewRequest(const QStringList &attendanceIds);

    const QStringList &attendanceIds() const { return m_attendanceIds; }
    std::optional<QString> validate() const;
    Json toJson() const;

private:
    QStringList m_attendanceIds;
};

// The records and the edited report sent for approval.
class WorkerManagementLaborReportSubmitRequest final
{
public:
    WorkerManagementLaborReportSubmitRequest(const QStringList &attendanceIds,
                                             WorkerManagementLaborReport report);

    const QStringList &attendanceIds() const { return m_attendanceIds; }
    const WorkerManagementLaborReport &report() const { return m_report; }
    // The ids first, then the report.
    std::optional<QString> validate() const;
    Json toJson() const;

private:
    QStringList m_attendanceIds;
    WorkerManagementLaborReport m_report;
};

// The reply of an accepted submit: "reportIds" a list of ids and "attendanceCount" a non-negative
// integer. A reply that passes the checks means the report was made; nothing of it is kept.
struct WorkerManagementLaborReportSubmitResult
{
    static WorkerManagementLaborReportSubmitResult fromJson(const Json &map);
};
