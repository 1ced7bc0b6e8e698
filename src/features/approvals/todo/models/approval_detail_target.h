#pragma once

#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_task.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// A loose description of what is to be opened, made by whoever knows something of it (the task
// lists, the work notices); nothing is checked when it is made.
struct ApprovalDetailTargetSource
{
    ApprovalDetailEntryType kind = ApprovalDetailEntryType::task;
    std::optional<QString> rowId;
    std::optional<QString> taskType;
    std::optional<QString> taskId;
    std::optional<QString> instanceId;
    std::optional<QString> businessId;
    std::optional<QString> businessKey;
    std::optional<QString> flowCode;
    std::optional<QString> formPath;
    std::optional<QString> businessTypeKey;
    std::optional<QString> flowName;
    std::optional<QString> applicantName;
    std::optional<QString> createTime;
    std::optional<QString> nodeName;
    std::optional<QString> targetNodeName;
    std::optional<QString> flowStatus;
    std::optional<QString> flowTaskStatus;
    std::optional<QString> flowStatusLabel;
    std::optional<QString> flowTaskStatusLabel;
};

using ApprovalTaskDetailReader = std::function<QCoro::Task<TaskDetailVo>(QString taskId)>;

// Turns a source into an entry, reading the task detail only when the source lacks the business
// identity, and checking that detail against the source.
namespace ApprovalDetailTargetResolver {
// None when the source's identities do not make an entry; reads nothing.
std::optional<ApprovalDetailEntry> fromSource(const ApprovalDetailTargetSource &source);
QCoro::Task<std::optional<ApprovalDetailEntry>>
resolveSource(std::optional<ApprovalDetailTargetSource> source, ApprovalTaskDetailReader getTaskDetail);
QCoro::Task<std::optional<ApprovalDetailEntry>> resolveApprovalTask(ApprovalTask task,
                                                                    ApprovalTaskDetailReader getTaskDetail);
ApprovalDetailTargetSource sourceFromApprovalTask(const ApprovalTask &task);
} // namespace ApprovalDetailTargetResolver
