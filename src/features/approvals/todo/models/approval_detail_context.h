/*
 * Declares a plain comparable value whose optional texts are either trimmed and non-blank or
 * unset, because both builders clean them before storing.
 */
#pragma once

#include "features/approvals/business/app_business_type.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QtCore/QString>

#include <optional>

// The identity an approval detail loads with: the entry merged with the task detail when known.
struct ApprovalDetailContext
{
    QString rowId;
    std::optional<QString> taskType;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    QString businessId;
    std::optional<QString> businessKey;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    AppBusinessType businessType = AppBusinessType::unknown;
    QString flowName;
    QString applicantName;
    QString createTime;
    std::optional<QString> nodeName;
    // The status line of the detail.
    QString workflowStatusLabel;
    // The whole detail last merged in, kept as given; none when the context came from the entry
    // alone.
    std::optional<TaskDetailVo> initialTaskDetail;

    static ApprovalDetailContext
    fromBusinessSnapshot(const ApprovalDetailEntry &entry,
                         const std::optional<TaskDetailVo> &taskDetail = std::nullopt);
    // Returns a changed copy and leaves this context as it was; the business type and the ids
    // other than taskId carry over.
    ApprovalDetailContext withTaskDetail(const TaskDetailVo &detail) const;

    friend bool operator==(const ApprovalDetailContext &, const ApprovalDetailContext &) = default;
};
