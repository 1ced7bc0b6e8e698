/*
 * Plain value types for a task list row and the card inside it. They hold what was received
 * without interpreting it: statuses, times and durations stay text, and optional members keep "not
 * given" apart from a value. Each type is built by its own fromJson.
 */
#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One label and value of the card the service prepares for a task row.
struct ApprovalCardFieldVo
{
    // Keep label before value: fromJson fills this aggregate by position.
    QString label;
    QString value;

    static ApprovalCardFieldVo fromJson(const Json &map);
};

struct ApprovalCardVo
{
    std::optional<QString> title;
    std::optional<QString> initiatorName;
    std::optional<QString> startTime;
    std::optional<QString> businessTypeName;
    std::optional<QString> flowCode;
    // Not optional: a missing list and a list without usable entries both end up empty here.
    QList<ApprovalCardFieldVo> fields;

    static ApprovalCardVo fromJson(const Json &map);
};

// One row of a task list, as the service sends it.
struct TodoApiRowVo
{
    QString id;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    std::optional<QString> businessId;
    std::optional<QString> businessKey;
    std::optional<QString> type;
    std::optional<QString> formPath;
    std::optional<QString> flowName;
    std::optional<QString> flowCode;
    std::optional<QString> flowStatus;
    std::optional<QString> flowTaskStatus;
    std::optional<QString> flowStatusName;
    std::optional<QString> flowTaskStatusName;
    // The flow's variables as JSON text.
    std::optional<QString> variable;
    std::optional<QString> nodeName;
    std::optional<QString> targetNodeName;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<QString> createByName;
    std::optional<QString> assigneeNames;
    std::optional<QString> processedByName;
    std::optional<QString> approver;
    std::optional<QString> approveName;
    std::optional<QString> message;
    std::optional<QString> runDuration;
    // Unset when the row carries no card object, which differs from a card whose members are all
    // unset.
    std::optional<ApprovalCardVo> approvalCard;

    static TodoApiRowVo fromJson(const Json &map);
};
