/*
 * Loads the parts of an approval detail step by step and refuses data whose identity does not fit
 * the entry it was opened from. loadBaseDetail comes first, since it yields the checked context
 * that the later steps take as input. Task detail and history are then added by returning a new
 * ApprovalDetailBaseData, while the business content is returned separately as a presentation. The
 * build methods turn the collected state into a display model, with or without that presentation.
 * Nothing is cached between calls, so the caller carries the state from step to step.
 */
#include "features/approvals/todo/repositories/approval_detail_repository.h"

#include "core/errors.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace {

// Every check of this repository fails with a message only.
[[noreturn]] void fail(const char *message)
{
    throw ApiException(QString::fromUtf8(message));
}

// Resolves from all four hints together, form path included. This gives one answer but does not
// show whether the hints disagree; validateTypeEvidence checks that.
AppBusinessType resolveTaskDetailType(const TaskDetailVo &detail)
{
    return AppBusinessTypeResolver::resolve(
        {detail.type, detail.businessKey, detail.flowCode, detail.formPath});
}

} // namespace

ApprovalDetailBaseData ApprovalDetailBaseData::withTaskDetail(const TaskDetailVo &taskDetail) const
{
    return {context.withTaskDetail(taskDetail), history, historyLoaded};
}

// Also marks the history as loaded, even when the list is empty, so that loadFlowHistory does not
// read it again.
ApprovalDetailBaseData ApprovalDetailBaseData::withHistory(FlowHistoryListVo value) const
{
    return {context, std::move(value), true};
}

// Uses the history as it stands: before loadFlowHistory has run, the model is built from the empty
// placeholder.
ApprovalDetailModel
ApprovalDetailBaseData::buildDetailFromPresentation(const BusinessDetailPresentation &presentation) const
{
    return buildApprovalDetailModelFromBusinessPresentation(
        context.businessType, context.applicantName, context.createTime, context.flowName, history,
        presentation, context.initialTaskDetail, context.workflowStatusLabel);
}

// Starts from the shell, so status, opinions and task detail match it, and adds only the field
// groups.
ApprovalDetailModel ApprovalDetailBaseData::buildFallbackDetail() const
{
    ApprovalDetailModel model = buildShellDetail();
    model.fieldGroups =
        buildUnknownApprovalDetailFieldGroups(context.applicantName, context.createTime, context.flowName);
    return model;
}

ApprovalDetailModel ApprovalDetailBaseData::buildShellDetail() const
{
    ApprovalDetailModel model;
    model.businessType = context.businessType;
    model.operationType = std::nullopt;
    model.flowName = context.flowName;
    model.applicantName = context.applicantName;
    model.createTime = context.createTime;
    model.statusLabel = context.workflowStatusLabel;
    model.opinions = buildApprovalOpinions(history);
    model.taskDetail = context.initialTaskDetail;
    return model;
}

// The api is copied into both arguments on purpose: their evaluation order is not fixed, so moving
// it into one could leave the other with an emptied object.
ApprovalDetailRepository::ApprovalDetailRepository(TodoApi api)
    : ApprovalDetailRepository(api, buildTodoBusinessDetailDirectory(api))
{}

// m_businessDetails is built from the member, not from the moved-out parameter. This relies on
// m_businessDirectory being declared before it in the class.
ApprovalDetailRepository::ApprovalDetailRepository(TodoApi api, AppBusinessDirectory businessDirectory)
    : m_api(std::move(api))
    , m_businessDirectory(std::move(businessDirectory))
    , m_businessDetails(m_businessDirectory)
{}

bool ApprovalDetailRepository::hasDetailProvider(AppBusinessType type) const
{
    return m_businessDirectory.detailProviderFor(type) != nullptr;
}

// Fails only when both domains are known and differ. A session without a domain, or a flow code
// the directory does not know, passes.
void ApprovalDetailRepository::validateDomain(const std::optional<QString> &flowCode) const
{
    const std::optional<ManagementBusinessDomain> session = m_api.domain();
    const std::optional<ManagementBusinessDomain> flow =
        m_businessDirectory.managementDomainForFlowCode(flowCode);
    if (session && flow && *session != *flow) {
        fail("审批流程与当前业务域不一致");
    }
}

// Resolves each hint alone, so that a contradiction cannot be hidden by whichever hint wins in a
// combined resolution. A hint that resolves to unknown is ignored: with one matching type and two
// unknown hints the check passes, with one hint naming another type it fails.
void ApprovalDetailRepository::validateTypeEvidence(const TaskDetailVo &taskDetail,
                                                    AppBusinessType type) const
{
    const AppBusinessType evidence[] = {
        AppBusinessTypeResolver::resolve({taskDetail.type, std::nullopt, std::nullopt, std::nullopt}),
        AppBusinessTypeResolver::resolve({std::nullopt, taskDetail.businessKey, std::nullopt, std::nullopt}),
        AppBusinessTypeResolver::resolve({std::nullopt, std::nullopt, taskDetail.flowCode, std::nullopt}),
    };
    for (const AppBusinessType found : evidence) {
        if (found != AppBusinessType::unknown && found != type) {
            fail("任务详情的业务类型证据冲突");
        }
    }
}

ApprovalDetailContext
ApprovalDetailRepository::contextFromResolvedEntry(const ApprovalDetailEntry &entry) const
{
    if (!entry.canOpenDetail()) {
        fail("详情入口缺少完整业务身份，无法打开详情页");
    }
    validateDomain(entry.flowCode());
    // A task detail that comes with the entry gets the domain and evidence checks here, because
    // loadTaskContext returns early for it.
    if (const std::optional<TaskDetailVo> &initial = entry.initialTaskDetail()) {
        validateDomain(initial->flowCode);
        validateTypeEvidence(*initial, entry.appBusinessType());
    }
    return ApprovalDetailContext::fromBusinessSnapshot(entry, entry.initialTaskDetail());
}

QCoro::Task<ApprovalDetailBaseData> ApprovalDetailRepository::loadBaseDetail(ApprovalDetailEntry entry) const
{
    ApprovalDetailContext context = contextFromResolvedEntry(entry);
    if (context.businessId.isEmpty()) {
        fail("缺少业务单据参数，无法打开详情页");
    }
    if (!hasDetailProvider(context.businessType)) {
        // Nothing else will show the flow of such a record: its history comes with the identity.
        FlowHistoryListVo history = co_await m_api.getFlowHistory(context.businessId);
        // The context is moved only now, after the read above has used its businessId.
        co_return ApprovalDetailBaseData{std::move(context), std::move(history), true};
    }
    co_return ApprovalDetailBaseData{std::move(context), FlowHistoryListVo(), false};
}

QCoro::Task<ApprovalDetailBaseData>
ApprovalDetailRepository::loadTaskContext(ApprovalDetailBaseData base) const
{
    const std::optional<QString> taskId = cleanedText(base.context.taskId);
    // Returning the base unchanged makes this step safe to call for records without a task.
    if (base.context.initialTaskDetail || !taskId) {
        co_return base;
    }
    const TaskDetailVo detail = co_await m_api.getTaskDetail(*taskId);
    // taskId holds a value here, so an answer without a usable id also counts as a mismatch.
    if (cleanedText(detail.taskId) != taskId) {
        fail("任务详情与当前任务不一致");
    }
    if (cleanedText(detail.businessId) != std::optional<QString>(base.context.businessId)) {
        fail("任务详情与当前业务单据不一致");
    }
    validateDomain(detail.flowCode);
    const AppBusinessType type = resolveTaskDetailType(detail);
    // Stricter than the evidence check below: the combined hints must name a type, and unknown is
    // a failure.
    if (type == AppBusinessType::unknown || type != base.context.businessType) {
        fail("任务详情与当前业务类型不一致");
    }
    validateTypeEvidence(detail, base.context.businessType);
    co_return base.withTaskDetail(detail);
}

QCoro::Task<ApprovalDetailBaseData>
ApprovalDetailRepository::loadFlowHistory(ApprovalDetailBaseData base) const
{
    if (base.historyLoaded) {
        co_return base;
    }
    FlowHistoryListVo history = co_await m_api.getFlowHistory(base.context.businessId);
    co_return base.withHistory(std::move(history));
}

QCoro::Task<BusinessDetailPresentation>
ApprovalDetailRepository::loadBusinessPresentation(ApprovalDetailBaseData base) const
{
    co_return co_await m_businessDetails.load(base.context.businessId, base.context.businessType);
}
