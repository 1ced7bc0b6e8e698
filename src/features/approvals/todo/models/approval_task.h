#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One fact of a task: a card line, or an information item of a detail.
struct ApprovalTaskInfoItem
{
    QString label;
    QString value;
    friend bool operator==(const ApprovalTaskInfoItem &, const ApprovalTaskInfoItem &) = default;
};

// A task of the four task lists, as every later layer works with it.
struct ApprovalTask
{
    QString id;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    // The list it came from: "wait", "done", "copy" or "mine".
    QString taskType;
    QString flowName;
    // The business type name, shown as the task's title.
    QString title;
    QString statusLabel;
    std::optional<QString> flowStatus;
    std::optional<QString> flowStatusLabel;
    std::optional<QString> flowTaskStatus;
    std::optional<QString> flowTaskStatusLabel;
    QString businessTypeName;
    std::optional<QString> businessKey;
    // The row's own flow code, not the one resolved from the card.
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    std::optional<QString> businessId;
    std::optional<QString> nodeName;
    std::optional<QString> targetNodeName;
    std::optional<QString> assigneeNames;
    std::optional<QString> approverName;
    // The resolved business type's name; none when the type is unknown.
    std::optional<QString> businessTypeKey;
    QList<ApprovalTaskInfoItem> summaryFields;
    QList<ApprovalTaskInfoItem> cardFields;
    std::optional<QString> startTime;
    std::optional<QString> initiatorName;
    std::optional<QString> cardTitle;
    QString applicantName;
    QString displayTime;

    friend bool operator==(const ApprovalTask &, const ApprovalTask &) = default;
};
