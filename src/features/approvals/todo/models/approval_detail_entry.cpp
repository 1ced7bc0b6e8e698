/*
 * Builds the validated entries that open an approval detail. The task, instance and business
 * factories each clean and check the ids they need, then hand over to build, the one place that
 * fills the members; fromTask maps a list row onto one of the first two. The business type is not
 * stored: it is resolved from the same four keys at construction and again in appBusinessType, and
 * the can-open checks rest on that result.
 */
#include "features/approvals/todo/models/approval_detail_entry.h"

#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"

std::optional<QString> cleanedText(const std::optional<QString> &value)
{
    if (!value) {
        return std::nullopt;
    }
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

namespace {

// Returns the trimmed id, so the factories compare and store clean text. A missing or blank one
// throws with the original text, or with an empty one when unset.
QString requiredId(const std::optional<QString> &value, const QString &name)
{
    const std::optional<QString> cleaned = cleanedText(value);
    if (!cleaned) {
        throw ArgumentError(name, QStringLiteral("must not be empty"), value.value_or(QString()));
    }
    return *cleaned;
}

// Resolves the type from the keys as given. An unknown type throws unless the caller allows it:
// task and instance pass on allowUnknownBusinessType, business always refuses.
AppBusinessType requireBusinessType(const ApprovalDetailEntryValues &values, bool allowUnknown)
{
    const AppBusinessType type = AppBusinessTypeResolver::resolve(
        {values.businessTypeKey, values.businessKey, values.flowCode, values.formPath});
    if (type == AppBusinessType::unknown && !allowUnknown) {
        throw ArgumentError(QString(), QStringLiteral("detail entry requires a known AppBusinessType"));
    }
    return type;
}

void validateInitialTaskDetail(const std::optional<TaskDetailVo> &detail, AppBusinessType type,
                               const QString &businessId, const std::optional<QString> &taskId)
{
    if (!detail) {
        return;
    }
    // Both task ids are trimmed, so " 42 " matches "42". Two absent task ids match as well, which
    // lets an instance without a task id take a detail without one. businessId is already
    // non-blank here, so a detail with a blank business id is refused.
    if (cleanedText(taskId) != cleanedText(detail->taskId) ||
        std::optional<QString>(businessId) != cleanedText(detail->businessId)) {
        throw ArgumentError(QString(), QStringLiteral("initial task detail does not match detail identity"));
    }
    // Two unknown types count as equal, so an entry allowed to be unknown accepts a detail whose
    // own keys resolve to unknown too.
    const AppBusinessType detailType = AppBusinessTypeResolver::resolve(
        {detail->type, detail->businessKey, detail->flowCode, detail->formPath});
    if (detailType != type) {
        throw ArgumentError(QString(), QStringLiteral("initial task detail does not match business type"));
    }
}

} // namespace

// Checks nothing itself: the factories pass ids they have already cleaned. defaultRowId stands in
// when values holds no usable row id; for a task it is the task id, for an instance the instance
// id, for a business record the business id.
ApprovalDetailEntry ApprovalDetailEntry::build(ApprovalDetailEntryType type,
                                               const ApprovalDetailEntryValues &values, QString businessId,
                                               std::optional<QString> taskId,
                                               std::optional<QString> instanceId, QString defaultRowId)
{
    ApprovalDetailEntry entry;
    entry.m_type = type;
    entry.m_rowId = cleanedText(values.rowId).value_or(defaultRowId);
    // A business entry drops the task type even if values has one.
    entry.m_taskType =
        type == ApprovalDetailEntryType::business ? std::nullopt : cleanedText(values.taskType);
    entry.m_taskId = std::move(taskId);
    entry.m_instanceId = std::move(instanceId);
    entry.m_businessId = std::move(businessId);
    entry.m_businessKey = cleanedText(values.businessKey);
    entry.m_flowCode = cleanedText(values.flowCode);
    entry.m_formPath = cleanedText(values.formPath);
    entry.m_businessTypeKey = cleanedText(values.businessTypeKey);
    entry.m_flowName = values.flowName;
    entry.m_applicantName = values.applicantName;
    entry.m_createTime = values.createTime;
    entry.m_nodeName = cleanedText(values.nodeName);
    entry.m_targetNodeName = cleanedText(values.targetNodeName);
    entry.m_flowStatus = cleanedText(values.flowStatus);
    entry.m_flowTaskStatus = cleanedText(values.flowTaskStatus);
    entry.m_flowStatusLabel = cleanedText(values.flowStatusLabel);
    entry.m_flowTaskStatusLabel = cleanedText(values.flowTaskStatusLabel);
    // Task and instance entries allow comments whatever values says; only a business entry takes
    // the caller's flag, and it drops any initial task detail.
    if (type != ApprovalDetailEntryType::business) {
        entry.m_initialTaskDetail = values.initialTaskDetail;
        entry.m_allowsComments = true;
    } else {
        entry.m_allowsComments = values.allowsComments;
    }
    return entry;
}

ApprovalDetailEntry ApprovalDetailEntry::task(ApprovalDetailEntryValues values)
{
    const QString taskId = requiredId(values.taskId, QStringLiteral("taskId"));
    const QString businessId = requiredId(values.businessId, QStringLiteral("businessId"));
    const AppBusinessType type = requireBusinessType(values, values.allowUnknownBusinessType);
    // Compares against the cleaned ids and the resolved type, so it has to follow the three steps
    // above.
    validateInitialTaskDetail(values.initialTaskDetail, type, businessId, taskId);
    return build(ApprovalDetailEntryType::task, values, businessId, taskId, cleanedText(values.instanceId),
                 taskId);
}

ApprovalDetailEntry ApprovalDetailEntry::instance(ApprovalDetailEntryValues values)
{
    const QString instanceId = requiredId(values.instanceId, QStringLiteral("instanceId"));
    const std::optional<QString> taskId = cleanedText(values.taskId);
    const QString businessId = requiredId(values.businessId, QStringLiteral("businessId"));
    const AppBusinessType type = requireBusinessType(values, values.allowUnknownBusinessType);
    validateInitialTaskDetail(values.initialTaskDetail, type, businessId, taskId);
    return build(ApprovalDetailEntryType::instance, values, businessId, taskId, instanceId, instanceId);
}

ApprovalDetailEntry ApprovalDetailEntry::business(ApprovalDetailEntryValues values)
{
    const QString businessId = requiredId(values.businessId, QStringLiteral("businessId"));
    // Called only for its throw; the type is resolved again whenever appBusinessType is asked.
    requireBusinessType(values, false);
    return build(ApprovalDetailEntryType::business, values, businessId, std::nullopt,
                 cleanedText(values.instanceId), businessId);
}

ApprovalDetailEntry ApprovalDetailEntry::business(QString businessId, QString businessKey,
                                                  bool allowsComments)
{
    ApprovalDetailEntryValues values;
    values.businessId = std::move(businessId);
    values.businessKey = std::move(businessKey);
    values.allowsComments = allowsComments;
    return business(std::move(values));
}

// The row id fills in for whichever id the task type makes mandatory. Given a business id, a
// "wait" row with id "77" and no task id opens as task 77, and a "mine" row without an instance id
// as instance 77. If both ids are blank, the factory throws.
ApprovalDetailEntry ApprovalDetailEntry::fromTask(const ApprovalTask &task)
{
    const QString rowId = cleanedText(task.id).value_or(QString());
    ApprovalDetailEntryValues values;
    values.businessId = task.businessId;
    values.businessKey = task.businessKey;
    values.rowId = rowId;
    values.taskType = task.taskType;
    values.flowCode = task.flowCode;
    values.formPath = task.formPath;
    values.businessTypeKey = task.businessTypeKey;
    values.flowName = task.flowName;
    values.applicantName = task.applicantName;
    values.createTime = task.displayTime;
    values.nodeName = task.nodeName;
    values.targetNodeName = task.targetNodeName;
    values.flowStatus = task.flowStatus;
    values.flowTaskStatus = task.flowTaskStatus;
    values.flowStatusLabel = task.flowStatusLabel;
    values.flowTaskStatusLabel = task.flowTaskStatusLabel;
    // Rows of unknown type are let through so that they can still open by the neutral fallback.
    values.allowUnknownBusinessType = true;
    if (task.taskType == QLatin1String("wait") || task.taskType == QLatin1String("done") ||
        task.taskType == QLatin1String("copy")) {
        values.taskId = cleanedText(task.taskId).value_or(rowId);
        values.instanceId = cleanedText(task.instanceId);
        return ApprovalDetailEntry::task(std::move(values));
    }
    if (task.taskType == QLatin1String("mine")) {
        values.instanceId = cleanedText(task.instanceId).value_or(rowId);
        values.taskId = cleanedText(task.taskId);
        return instance(std::move(values));
    }
    // Reached for a taskType other than the four texts above, which are matched exactly, including
    // case and spaces.
    throw ArgumentError(QStringLiteral("task.taskType"), QStringLiteral("unsupported approval detail source"),
                        task.taskType);
}

AppBusinessType ApprovalDetailEntry::appBusinessType() const
{
    return AppBusinessTypeResolver::resolve({m_businessTypeKey, m_businessKey, m_flowCode, m_formPath});
}

bool ApprovalDetailEntry::hasResolvedBusinessIdentity() const
{
    return !m_businessId.trimmed().isEmpty() && appBusinessType() != AppBusinessType::unknown;
}

// Excludes hasResolvedBusinessIdentity, since one needs an unknown type and the other a known one.
// Business entries never qualify; their constructor already refuses an unknown type.
bool ApprovalDetailEntry::canOpenNeutralFallback() const
{
    return !m_businessId.trimmed().isEmpty() && appBusinessType() == AppBusinessType::unknown &&
           (m_type == ApprovalDetailEntryType::task || m_type == ApprovalDetailEntryType::instance);
}

bool ApprovalDetailEntry::canOpenDetail() const
{
    return hasResolvedBusinessIdentity() || canOpenNeutralFallback();
}
