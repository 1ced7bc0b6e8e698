#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// Where a notice points: a menu page, a member, a workflow task or a business record.
struct WorkNoticeTargetParams
{
    // Empty when the notice gives none.
    QString noticeId;
    // The others are none when missing or blank.
    std::optional<QString> messageId;
    std::optional<QString> menuKey;
    std::optional<QString> memberId;
    std::optional<QString> type;
    // "taskId", else "workflowTaskId".
    std::optional<QString> taskId;
    // "instanceId", else "workflowInstanceId".
    std::optional<QString> instanceId;
    std::optional<QString> workflowTaskId;
    std::optional<QString> workflowInstanceId;
    std::optional<QString> sourceId;
    std::optional<QString> businessId;
    std::optional<QString> businessKey;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    std::optional<QString> route;
    std::optional<QString> module;

    static WorkNoticeTargetParams fromJson(const Json &map);
    // An object is read as it is; a text holding a JSON object is decoded first; anything else
    // (an unparsable text included) gives none.
    static std::optional<WorkNoticeTargetParams> fromValue(const Json &value);

    // The patch's values where it has them, the own ones elsewhere.
    WorkNoticeTargetParams mergePatch(const WorkNoticeTargetParams &patch) const;

    friend bool operator==(const WorkNoticeTargetParams &, const WorkNoticeTargetParams &) = default;
};
