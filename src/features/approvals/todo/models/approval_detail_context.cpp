/*
 * Merges an approval entry with an optional task detail into the values a detail loads with.
 * fromBusinessSnapshot starts from the entry and lets non-blank texts of the detail win;
 * withTaskDetail lays a further detail over a copy of an existing context. The business, instance
 * and flow keys come from the entry and are carried over unchanged, never read from the detail.
 */
#include "features/approvals/todo/models/approval_detail_context.h"

#include "features/approvals/shared/approval_status_vocabulary.h"

namespace {

// A blank preferred text yields the fallback as it stands; only the preferred one is trimmed.
QString cleanedOr(const QString &preferred, const QString &fallback)
{
    return cleanedText(preferred).value_or(fallback);
}

} // namespace

ApprovalDetailContext
ApprovalDetailContext::fromBusinessSnapshot(const ApprovalDetailEntry &entry,
                                            const std::optional<TaskDetailVo> &taskDetail)
{
    ApprovalDetailContext context;
    context.rowId = entry.rowId();
    context.taskType = cleanedText(entry.taskType());
    context.taskId = taskDetail && cleanedText(taskDetail->taskId) ? cleanedText(taskDetail->taskId)
                                                                   : cleanedText(entry.taskId());
    context.instanceId = cleanedText(entry.instanceId());
    context.businessKey = cleanedText(entry.businessKey());
    context.flowCode = cleanedText(entry.flowCode());
    context.formPath = cleanedText(entry.formPath());
    context.businessId = cleanedText(entry.businessId()).value_or(QString());
    context.businessType = entry.appBusinessType();
    context.flowName = taskDetail ? cleanedOr(taskDetail->flowName, entry.flowName()) : entry.flowName();
    context.applicantName =
        taskDetail ? cleanedOr(taskDetail->applicantName, entry.applicantName()) : entry.applicantName();
    context.createTime =
        taskDetail ? cleanedOr(taskDetail->createTime, entry.createTime()) : entry.createTime();
    // The first non-blank name wins: the detail's node, the entry's node, then the entry's target
    // node.
    if (taskDetail && cleanedText(taskDetail->nodeName)) {
        context.nodeName = cleanedText(taskDetail->nodeName);
    } else {
        context.nodeName = cleanedText(entry.nodeName()) ? cleanedText(entry.nodeName())
                                                         : cleanedText(entry.targetNodeName());
    }
    if (taskDetail) {
        const std::optional<ApprovalStatusDescriptor> status =
            ApprovalStatusVocabulary::maybeFlowStatus(taskDetail->flowStatus);
        // With a detail present, an unrecognised flow status leaves the label empty; the entry's
        // own status is not consulted.
        context.workflowStatusLabel = status ? status->label : QString();
    } else {
        // Business entries carry no task type, so their label is worked out as for "mine".
        context.workflowStatusLabel =
            ApprovalStatusVocabulary::primaryStatus(
                cleanedText(entry.flowStatus()), entry.flowStatusLabel(), entry.flowTaskStatus(),
                entry.flowTaskStatusLabel(), cleanedText(entry.taskType()).value_or(QStringLiteral("mine")))
                .label;
    }
    context.initialTaskDetail = taskDetail;
    return context;
}

ApprovalDetailContext ApprovalDetailContext::withTaskDetail(const TaskDetailVo &detail) const
{
    ApprovalDetailContext context = *this;
    // The task id follows the detail even when that is blank, which clears it; the texts below
    // keep their old value instead.
    context.taskId = cleanedText(detail.taskId);
    context.flowName = cleanedOr(detail.flowName, flowName);
    context.applicantName = cleanedOr(detail.applicantName, applicantName);
    context.createTime = cleanedOr(detail.createTime, createTime);
    if (cleanedText(detail.nodeName)) {
        context.nodeName = cleanedText(detail.nodeName);
    }
    // An unrecognised status keeps the previous label here, whereas fromBusinessSnapshot empties
    // it.
    if (const std::optional<ApprovalStatusDescriptor> status =
            ApprovalStatusVocabulary::maybeFlowStatus(detail.flowStatus)) {
        context.workflowStatusLabel = status->label;
    }
    context.initialTaskDetail = detail;
    return context;
}
