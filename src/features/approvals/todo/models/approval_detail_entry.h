#pragma once

#include "features/approvals/business/app_business_type.h"
#include "features/approvals/todo/models/approval_task.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QtCore/QString>

#include <optional>

enum class ApprovalDetailEntryType
{
    task,
    instance,
    business
};

// What an entry is made from; the constructors check the identities they need.
struct ApprovalDetailEntryValues
{
    std::optional<QString> businessId;
    std::optional<QString> businessKey;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    std::optional<QString> rowId;
    std::optional<QString> taskType;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    std::optional<QString> businessTypeKey;
    QString flowName;
    QString applicantName;
    QString createTime;
    std::optional<QString> nodeName;
    std::optional<QString> targetNodeName;
    std::optional<QString> flowStatus;
    std::optional<QString> flowTaskStatus;
    std::optional<QString> flowStatusLabel;
    std::optional<QString> flowTaskStatusLabel;
    std::optional<TaskDetailVo> initialTaskDetail;
    bool allowUnknownBusinessType = false;
    bool allowsComments = true;
};

// What an approval detail opens: a task of the lists, a flow the user started, or the business
// record whose approval section a business detail embeds. Its constructors refuse an incomplete or
// contradictory identity with an ArgumentError, so every later layer can rely on it.
class ApprovalDetailEntry final
{
public:
    // Requires the task and business ids and, unless allowed otherwise, a known business type.
    static ApprovalDetailEntry task(ApprovalDetailEntryValues values);
    // Requires the instance and business ids; the task id is optional.
    static ApprovalDetailEntry instance(ApprovalDetailEntryValues values);
    // Requires the business id and a known business type; never carries a task.
    static ApprovalDetailEntry business(ApprovalDetailEntryValues values);
    static ApprovalDetailEntry business(QString businessId, QString businessKey, bool allowsComments = true);
    // The entry of a list task: an own application always opens as an instance.
    static ApprovalDetailEntry fromTask(const ApprovalTask &task);

    ApprovalDetailEntryType type() const { return m_type; }
    const QString &rowId() const { return m_rowId; }
    const std::optional<QString> &taskType() const { return m_taskType; }
    const std::optional<QString> &taskId() const { return m_taskId; }
    const std::optional<QString> &instanceId() const { return m_instanceId; }
    const QString &businessId() const { return m_businessId; }
    const std::optional<QString> &businessKey() const { return m_businessKey; }
    const std::optional<QString> &flowCode() const { return m_flowCode; }
    const std::optional<QString> &formPath() const { return m_formPath; }
    const std::optional<QString> &businessTypeKey() const { return m_businessTypeKey; }
    const QString &flowName() const { return m_flowName; }
    const QString &applicantName() const { return m_applicantName; }
    const QString &createTime() const { return m_createTime; }
    const std::optional<QString> &nodeName() const { return m_nodeName; }
    const std::optional<QString> &targetNodeName() const { return m_targetNodeName; }
    const std::optional<QString> &flowStatus() const { return m_flowStatus; }
    const std::optional<QString> &flowTaskStatus() const { return m_flowTaskStatus; }
    const std::optional<QString> &flowStatusLabel() const { return m_flowStatusLabel; }
    const std::optional<QString> &flowTaskStatusLabel() const { return m_flowTaskStatusLabel; }
    const std::optional<TaskDetailVo> &initialTaskDetail() const { return m_initialTaskDetail; }
    bool allowsComments() const { return m_allowsComments; }

    AppBusinessType appBusinessType() const;
    bool hasResolvedBusinessIdentity() const;
    // A flow whose record type is unknown opens with only its basic information and history.
    bool canOpenNeutralFallback() const;
    bool canOpenDetail() const;

    friend bool operator==(const ApprovalDetailEntry &, const ApprovalDetailEntry &) = default;

private:
    ApprovalDetailEntry() = default;
    static ApprovalDetailEntry build(ApprovalDetailEntryType type, const ApprovalDetailEntryValues &values,
                                     QString businessId, std::optional<QString> taskId,
                                     std::optional<QString> instanceId, QString defaultRowId);

    ApprovalDetailEntryType m_type = ApprovalDetailEntryType::business;
    QString m_rowId;
    std::optional<QString> m_taskType;
    std::optional<QString> m_taskId;
    std::optional<QString> m_instanceId;
    QString m_businessId;
    std::optional<QString> m_businessKey;
    std::optional<QString> m_flowCode;
    std::optional<QString> m_formPath;
    std::optional<QString> m_businessTypeKey;
    QString m_flowName;
    QString m_applicantName;
    QString m_createTime;
    std::optional<QString> m_nodeName;
    std::optional<QString> m_targetNodeName;
    std::optional<QString> m_flowStatus;
    std::optional<QString> m_flowTaskStatus;
    std::optional<QString> m_flowStatusLabel;
    std::optional<QString> m_flowTaskStatusLabel;
    std::optional<TaskDetailVo> m_initialTaskDetail;
    bool m_allowsComments = true;
};

// Trimmed, and none when that leaves nothing.
std::optional<QString> cleanedText(const std::optional<QString> &value);
