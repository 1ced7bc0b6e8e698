/*
 * Works out which approval task or business record a notice opens and packs it for the approval
 * module. For an approval notice the business identity is tried first, through
 * businessDetailEntryFromWorkNotice, and the bare task id serves as the fallback. Both ways take
 * the wording, time and current node from describe, so a record reads the same whichever one
 * produced it. A missing id or an unknown business type travels on as an empty optional, which
 * callers have to check.
 */
#include "features/messages/work_notice_detail_target.h"

#include "features/approvals/business/app_business_directory.h"

namespace {

// Looks only for the "当前节点" field. A blank one is skipped and the search goes on, so a later
// filled field with the same label is still found.
std::optional<QString> fieldValue(const WorkNoticeItem &notice)
{
    for (const WorkNoticeField &field : notice.fields) {
        if (field.label == QStringLiteral("当前节点")) {
            const QString value = field.value.trimmed();
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return std::nullopt;
}

QString flowNameOf(const WorkNoticeItem &notice)
{
    return notice.title.isEmpty() ? notice.typeLabel() : notice.title;
}

// The start time is preferred; the notice's creation time stands in when there is none.
QString createTimeOf(const WorkNoticeItem &notice)
{
    return notice.startTime.isEmpty() ? notice.createTime : notice.startTime;
}

// The shared part of both sources: the notice's wording, time and current node.
void describe(ApprovalDetailTargetSource &source, const WorkNoticeItem &notice)
{
    // Only these four members are written, so the caller sets the ids, kind and type key itself,
    // before or after this call.
    source.flowName = flowNameOf(notice);
    source.applicantName = notice.initiatorName;
    source.createTime = createTimeOf(notice);
    source.nodeName = fieldValue(notice);
}

// Needs nothing but a task id. The business id may be absent and the type is not resolved, which
// is why this works where businessDetailEntryFromWorkNotice gives up.
std::optional<ApprovalDetailTargetSource> taskOnlySourceFromWorkNotice(const WorkNoticeItem &notice)
{
    const std::optional<QString> taskId = notice.effectiveTaskId();
    if (!taskId) {
        return std::nullopt;
    }
    ApprovalDetailTargetSource source;
    source.kind = ApprovalDetailEntryType::task;
    source.rowId = taskId;
    source.taskId = taskId;
    source.instanceId = notice.effectiveInstanceId();
    source.businessId = notice.effectiveBusinessId();
    source.businessKey = notice.effectiveBusinessKey();
    source.flowCode = notice.effectiveFlowCode();
    source.formPath = notice.effectiveFormPath();
    const std::optional<QString> type = notice.effectiveBusinessType();
    // The raw type goes out as the notice gives it; without one, the business key takes its place
    // as the hint to the type.
    source.businessTypeKey = type ? type : notice.effectiveBusinessKey();
    describe(source, notice);
    return source;
}

} // namespace

// std::get_if gives null for an alternative the variant does not hold, so a menu target passes
// both tests and ends at the empty result. A new alternative with an entry needs its own test
// here.
std::optional<ApprovalDetailEntry> workNoticeDetailEntry(const WorkNoticeDetailTarget &target)
{
    if (const auto *approval = std::get_if<WorkNoticeApprovalDetailTarget>(&target)) {
        return approval->entry;
    }
    if (const auto *business = std::get_if<WorkNoticeBusinessDetailTarget>(&target)) {
        return business->entry;
    }
    return std::nullopt;
}

// One sign is enough: the scene "workflow_urge" qualifies even if both types are blank. Trimming
// and lower case make " Workflow " count as well.
bool isApprovalWorkNotice(const WorkNoticeItem &notice)
{
    const QString noticeType = notice.noticeType.trimmed().toLower();
    const QString sourceType = notice.sourceType.trimmed().toLower();
    const QString scene = notice.scene.trimmed().toLower();
    return noticeType == QLatin1String("approval") || noticeType == QLatin1String("workflow") ||
           sourceType == QLatin1String("workflow") || scene.startsWith(QLatin1String("workflow_"));
}

// Both a business id and a resolvable type are required; lacking either, there is no record to
// name and the result is empty.
std::optional<ApprovalDetailEntry> businessDetailEntryFromWorkNotice(const WorkNoticeItem &notice)
{
    const std::optional<QString> businessId = notice.effectiveBusinessId();
    if (!businessId) {
        return std::nullopt;
    }
    const AppBusinessType type =
        AppBusinessTypeResolver::resolve({notice.effectiveBusinessType(), notice.effectiveBusinessKey(),
                                          notice.effectiveFlowCode(), notice.effectiveFormPath()});
    if (type == AppBusinessType::unknown) {
        return std::nullopt;
    }
    const std::optional<QString> taskId = notice.effectiveTaskId();
    ApprovalDetailTargetSource source;
    // A task id takes precedence. With task "7" and business "42" the entry is a task with row id
    // "7"; without the task it is a business entry with row id "42". Kind and row id must change
    // together.
    source.kind = taskId ? ApprovalDetailEntryType::task : ApprovalDetailEntryType::business;
    source.rowId = taskId ? taskId : businessId;
    source.taskId = taskId;
    source.instanceId = notice.effectiveInstanceId();
    source.businessId = businessId;
    source.businessKey = notice.effectiveBusinessKey();
    source.flowCode = notice.effectiveFlowCode();
    source.formPath = notice.effectiveFormPath();
    // Uses the name of the resolved type instead of the notice's own text, since the type may have
    // been found through the key, flow code or form path.
    source.businessTypeKey = appBusinessTypeName(type);
    describe(source, notice);
    return ApprovalDetailTargetResolver::fromSource(source);
}

std::optional<ApprovalDetailTargetSource> approvalDetailSourceFromWorkNotice(const WorkNoticeItem &notice)
{
    if (!isApprovalWorkNotice(notice)) {
        return std::nullopt;
    }
    const std::optional<ApprovalDetailEntry> entry = businessDetailEntryFromWorkNotice(notice);
    // Without an entry, a task id is the last thing left to open the notice by; if that is missing
    // too, the result is empty.
    if (!entry) {
        return taskOnlySourceFromWorkNotice(notice);
    }
    ApprovalDetailTargetSource source;
    // Copied from the entry and not from the notice, so that whatever the resolver settled on is
    // kept.
    source.kind = entry->type();
    source.rowId = entry->rowId();
    source.taskId = entry->taskId();
    source.instanceId = entry->instanceId();
    source.businessId = entry->businessId();
    source.businessKey = entry->businessKey();
    source.flowCode = entry->flowCode();
    source.formPath = entry->formPath();
    source.businessTypeKey = entry->businessTypeKey();
    source.flowName = entry->flowName();
    source.applicantName = entry->applicantName();
    source.createTime = entry->createTime();
    source.nodeName = entry->nodeName();
    return source;
}
