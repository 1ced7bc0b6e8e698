/*
 * Turns a task list row or another loose source into an entry that says which approval detail to
 * open. A row passes the tab check, becomes a source, and is first tried as it stands; if its ids
 * are enough, the entry is built without any read. Otherwise the task detail is read by task id,
 * compared with the source, and merged into it with the detail's values winning. An empty result
 * means the source can't be opened, while an ApiException means the detail that was read is
 * incomplete or contradicts the source.
 */
#include "features/approvals/todo/models/approval_detail_target.h"

#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"

namespace {

// The match is exact and case-sensitive; a row from any other list yields no entry.
bool isListTab(const QString &tab)
{
    return tab == QLatin1String("wait") || tab == QLatin1String("done") || tab == QLatin1String("copy") ||
           tab == QLatin1String("mine");
}

// The source's values as entry values, ids left to the caller.
ApprovalDetailEntryValues valuesOf(const ApprovalDetailTargetSource &source)
{
    ApprovalDetailEntryValues values;
    values.businessKey = source.businessKey;
    values.rowId = source.rowId;
    values.taskType = source.taskType;
    values.flowCode = source.flowCode;
    values.formPath = source.formPath;
    values.businessTypeKey = source.businessTypeKey;
    values.flowName = source.flowName.value_or(QString());
    values.applicantName = source.applicantName.value_or(QString());
    values.createTime = source.createTime.value_or(QString());
    values.nodeName = source.nodeName;
    values.targetNodeName = source.targetNodeName;
    values.flowStatus = source.flowStatus;
    values.flowTaskStatus = source.flowTaskStatus;
    values.flowStatusLabel = source.flowStatusLabel;
    values.flowTaskStatusLabel = source.flowTaskStatusLabel;
    return values;
}

// The detail's text wins whenever cleanedText leaves something of it; otherwise the source's value
// is passed on as it is, uncleaned, and may be none.
std::optional<QString> orSource(const QString &detailValue, const std::optional<QString> &sourceValue)
{
    return cleanedText(detailValue) ? cleanedText(detailValue) : sourceValue;
}

// Starts from the source's values and overlays the detail's, so what isn't overwritten here, such
// as the row id, the target node and the status labels, still comes from the source. The caller
// must already have checked that both describe the same task and record.
ApprovalDetailEntry fromResolvedTask(const ApprovalDetailTargetSource &source, AppBusinessType type,
                                     const TaskDetailVo &detail)
{
    ApprovalDetailEntryValues values = valuesOf(source);
    values.businessKey = orSource(detail.businessKey, source.businessKey);
    values.flowCode = orSource(detail.flowCode, source.flowCode);
    values.formPath = orSource(detail.formPath, source.formPath);
    values.flowName = orSource(detail.flowName, source.flowName).value_or(QString());
    values.applicantName = orSource(detail.applicantName, source.applicantName).value_or(QString());
    values.createTime = orSource(detail.createTime, source.createTime).value_or(QString());
    values.nodeName = orSource(detail.nodeName, source.nodeName);
    values.flowStatus = orSource(detail.flowStatus, source.flowStatus);
    // Replaces the source's key, so the entry names the type resolved from the detail.
    values.businessTypeKey = appBusinessTypeName(type);
    values.businessId = cleanedText(detail.businessId);
    const bool unknown = type == AppBusinessType::unknown;
    switch (source.kind) {
    case ApprovalDetailEntryType::task:
        values.taskId = cleanedText(detail.taskId);
        values.instanceId = cleanedText(source.instanceId);
        values.initialTaskDetail = detail;
        // The type has been resolved here, so the permission is given only when it really came out
        // unknown; fromSource resolves nothing for these kinds and has to give it always.
        values.allowUnknownBusinessType = unknown;
        return ApprovalDetailEntry::task(std::move(values));
    case ApprovalDetailEntryType::instance:
        // Without an instance id the row id stands in for it: a source with no instance id and row
        // id "42" opens instance "42".
        values.instanceId = cleanedText(source.instanceId) ? cleanedText(source.instanceId)
                                                           : cleanedText(source.rowId).value_or(QString());
        values.taskId = cleanedText(detail.taskId);
        values.initialTaskDetail = detail;
        values.allowUnknownBusinessType = unknown;
        return ApprovalDetailEntry::instance(std::move(values));
    case ApprovalDetailEntryType::business:
        break;
    }
    values.instanceId = cleanedText(source.instanceId);
    return ApprovalDetailEntry::business(std::move(values));
}

} // namespace

namespace ApprovalDetailTargetResolver {

// Tasks need a task id and a business id, instances an instance id and a business id, and business
// entries a business id and a type that resolves. It also serves resolveSource as the test of
// whether a read is needed.
std::optional<ApprovalDetailEntry> fromSource(const ApprovalDetailTargetSource &source)
{
    const std::optional<QString> taskId = cleanedText(source.taskId);
    const std::optional<QString> instanceId = cleanedText(source.instanceId);
    const std::optional<QString> businessId = cleanedText(source.businessId);
    ApprovalDetailEntryValues values = valuesOf(source);
    values.businessId = businessId;
    values.instanceId = instanceId;
    switch (source.kind) {
    case ApprovalDetailEntryType::task:
        if (!taskId || !businessId) {
            return std::nullopt;
        }
        values.taskId = taskId;
        values.allowUnknownBusinessType = true;
        return ApprovalDetailEntry::task(std::move(values));
    case ApprovalDetailEntryType::instance:
        if (!instanceId || !businessId) {
            return std::nullopt;
        }
        values.taskId = taskId;
        values.allowUnknownBusinessType = true;
        return ApprovalDetailEntry::instance(std::move(values));
    case ApprovalDetailEntryType::business:
        break;
    }
    // Only this kind must have a known type, since the entry made from it carries no permission
    // for an unknown one.
    if (!businessId ||
        AppBusinessTypeResolver::resolve({source.businessTypeKey, source.businessKey, source.flowCode,
                                          source.formPath}) == AppBusinessType::unknown) {
        return std::nullopt;
    }
    return ApprovalDetailEntry::business(std::move(values));
}

// The parameters are taken by value because the coroutine can suspend at the read; its frame then
// owns the source and the reader, whatever the caller does with its own copies.
QCoro::Task<std::optional<ApprovalDetailEntry>>
resolveSource(std::optional<ApprovalDetailTargetSource> source, ApprovalTaskDetailReader getTaskDetail)
{
    if (!source) {
        co_return std::nullopt;
    }
    // A source that is complete on its own returns here, so its values are not compared with any
    // task detail.
    if (std::optional<ApprovalDetailEntry> entry = fromSource(*source)) {
        co_return entry;
    }
    const std::optional<QString> taskId = cleanedText(source->taskId);
    // The task id is the only key for the read, so an instance source lacking both its business id
    // and a task id ends with none rather than an error.
    if (!taskId) {
        co_return std::nullopt;
    }
    const TaskDetailVo detail = co_await getTaskDetail(*taskId);
    const std::optional<QString> detailTaskId = cleanedText(detail.taskId);
    if (!detailTaskId) {
        throw ApiException(QStringLiteral("任务详情缺少任务ID，无法打开详情"));
    }
    // Guards against opening a different task from the one selected: if "7" was asked for and the
    // detail says "8", nothing is opened.
    if (*detailTaskId != *taskId) {
        throw ApiException(QStringLiteral("任务详情与入口任务不一致"));
    }
    const std::optional<QString> detailBusinessId = cleanedText(detail.businessId);
    if (!detailBusinessId) {
        throw ApiException(QStringLiteral("任务详情缺少业务单据参数，无法打开详情"));
    }
    const std::optional<QString> sourceBusinessId = cleanedText(source->businessId);
    // A source without a business id has nothing to contradict and takes the detail's; one that
    // has an id must agree with it.
    if (sourceBusinessId && *sourceBusinessId != *detailBusinessId) {
        throw ApiException(QStringLiteral("任务详情与入口业务单据不一致"));
    }
    // Only the detail's fields decide the type; the source's own type key is not consulted after a
    // read.
    const AppBusinessType type =
        AppBusinessTypeResolver::resolve({detail.type, detail.businessKey, detail.flowCode, detail.formPath});
    co_return fromResolvedTask(*source, type, detail);
}

QCoro::Task<std::optional<ApprovalDetailEntry>> resolveApprovalTask(ApprovalTask task,
                                                                    ApprovalTaskDetailReader getTaskDetail)
{
    // Has to come before the conversion, because sourceFromApprovalTask treats every list but
    // "mine" as a task list.
    if (!isListTab(task.taskType)) {
        co_return std::nullopt;
    }
    co_return co_await resolveSource(sourceFromApprovalTask(task), std::move(getTaskDetail));
}

// Rows of "mine" stand for flow instances and all others for tasks, and that choice decides which
// id the row id may replace. A "mine" row with id "42" and no instance id gets instance id "42"
// and no invented task id; a "wait" row with the same gap in its task id gets task id "42".
ApprovalDetailTargetSource sourceFromApprovalTask(const ApprovalTask &task)
{
    ApprovalDetailTargetSource source;
    source.kind = task.taskType == QLatin1String("mine") ? ApprovalDetailEntryType::instance
                                                         : ApprovalDetailEntryType::task;
    source.rowId = cleanedText(task.id);
    source.taskType = task.taskType;
    source.taskId = cleanedText(task.taskId);
    if (source.kind == ApprovalDetailEntryType::task && !source.taskId) {
        source.taskId = source.rowId;
    }
    source.instanceId = cleanedText(task.instanceId);
    if (source.kind == ApprovalDetailEntryType::instance && !source.instanceId) {
        source.instanceId = source.rowId;
    }
    source.businessId = task.businessId;
    source.businessKey = task.businessKey;
    source.flowCode = task.flowCode;
    source.formPath = task.formPath;
    source.businessTypeKey = task.businessTypeKey;
    source.flowName = task.flowName;
    source.applicantName = task.applicantName;
    source.nodeName = task.nodeName;
    source.targetNodeName = task.targetNodeName;
    source.flowStatus = task.flowStatus;
    source.flowTaskStatus = task.flowTaskStatus;
    source.flowStatusLabel = task.flowStatusLabel;
    source.flowTaskStatusLabel = task.flowTaskStatusLabel;
    source.createTime = task.displayTime;
    return source;
}

} // namespace ApprovalDetailTargetResolver
