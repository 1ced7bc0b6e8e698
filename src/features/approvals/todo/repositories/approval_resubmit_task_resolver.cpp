#include "features/approvals/todo/repositories/approval_resubmit_task_resolver.h"

#include "core/errors.h"
#include "core/text_values.h"

namespace {

[[noreturn]] void refuse(const char *message)
{
    throw ApiException(QString::fromUtf8(message));
}

void validateTaskDetail(const AppBusinessDirectory &directory, std::optional<ManagementBusinessDomain> domain,
                        const ApprovalResubmitSeed &seed, const TaskDetailVo &detail)
{
    if (!detail.resubmitTask) {
        refuse("当前任务不是退回重提任务");
    }
    if (detail.businessId.trimmed() != seed.businessId.trimmed()) {
        refuse("重提任务与业务单据不匹配");
    }
    const std::optional<ManagementBusinessDomain> flowDomain =
        directory.managementDomainForFlowCode(detail.flowCode);
    // A flow code without a known domain is refused here, as the comparisons below need a definite
    // domain.
    if (!flowDomain) {
        refuse("重提任务缺少已确认的流程编码");
    }
    if (*flowDomain == ManagementBusinessDomain::av) {
        refuse("AV 审批重提待后端确认");
    }
    const std::optional<ManagementBusinessDomain> keyDomain =
        directory.managementDomainForFlowCode(seed.businessKey);
    // The session's domain and the one found from the seed's business key are optional evidence:
    // each counts only when known, but then it must equal the flow's domain.
    if ((domain && *domain != *flowDomain) || (keyDomain && *keyDomain != *flowDomain)) {
        refuse("重提任务的业务域不匹配或尚未确认");
    }
    // Each hint is resolved alone so that one pointing to another type is noticed; unknown says
    // nothing and passes. The form path is not among them and counts only in the combined
    // resolution below.
    const AppBusinessType evidence[] = {
        directory.resolve({detail.type, std::nullopt, std::nullopt, std::nullopt}),
        directory.resolve({std::nullopt, detail.businessKey, std::nullopt, std::nullopt}),
        directory.resolve({std::nullopt, std::nullopt, detail.flowCode, std::nullopt}),
        directory.resolveKey(seed.businessKey),
    };
    for (AppBusinessType type : evidence) {
        if (type != AppBusinessType::unknown && type != seed.businessType) {
            refuse("重提任务的业务类型证据冲突");
        }
    }
    // Needed besides the loop, which would let four unknown hints through: together the task's own
    // hints must lead to the seed's type.
    if (directory.resolve({detail.type, detail.businessKey, detail.flowCode, detail.formPath}) !=
        seed.businessType) {
        refuse("重提任务与业务类型不匹配");
    }
}

// Takes everything by value, because the parameters live in the coroutine frame and must outlast
// both reads.
QCoro::Task<ApprovalResubmitContext> resolveSeed(std::shared_ptr<const ApprovalResubmitTaskDataSource> source,
                                                 std::shared_ptr<const AppBusinessDirectory> directory,
                                                 std::optional<ManagementBusinessDomain> domain,
                                                 ApprovalResubmitSeed seed)
{
    if (!seed.isValid()) {
        refuse("缺少退回重提上下文，无法继续");
    }
    const FlowHistoryListVo history = co_await source->getFlowHistory(seed.businessId);
    const QString historyInstance = history.instanceId.trimmed();
    const QString seedInstance = seed.instanceId.trimmed();
    // A conflict needs two non-empty ids. If only one side has an id, that one is used: an empty
    // seed instance and history instance "7" give "7".
    if (!historyInstance.isEmpty() && !seedInstance.isEmpty() && historyInstance != seedInstance) {
        refuse("审批记录与当前流程实例不一致");
    }
    const QString instanceId = seedInstance.isEmpty() ? historyInstance : seedInstance;
    if (instanceId.isEmpty()) {
        refuse("审批记录缺少流程实例 ID");
    }

    QList<FlowHistoryVo> candidates;
    for (const FlowHistoryVo &node : history.list) {
        const QString nodeInstance = trimmedText(node.instanceId);
        // A waiting node without an instance id is accepted as part of the current flow; one
        // naming another instance is left out.
        if (node.flowStatus == QLatin1String("waiting") &&
            (nodeInstance.isEmpty() || nodeInstance == instanceId)) {
            candidates.append(node);
        }
    }
    if (candidates.isEmpty()) {
        refuse("未找到当前退回任务，请刷新后重试");
    }
    // With two waiting nodes there is no rule to prefer one, so the choice is refused, not
    // guessed.
    if (candidates.size() > 1) {
        refuse("当前流程存在多个待办任务，无法确定重提节点");
    }
    const QString taskId = trimmedText(candidates.first().taskId);
    if (taskId.isEmpty()) {
        refuse("当前退回任务缺少任务 ID，请刷新后重试");
    }
    const QString seedTask = trimmedText(seed.taskId);
    // A seed that already names a task must still match the history; otherwise the flow has moved
    // on since the seed was made.
    if (!seedTask.isEmpty() && seedTask != taskId) {
        refuse("原重提任务已变化，请刷新后重试");
    }

    const TaskDetailVo detail = co_await source->getTaskDetail(taskId);
    if (detail.taskId.trimmed() != taskId) {
        refuse("返回的重提任务与请求身份不一致");
    }
    validateTaskDetail(*directory, domain, seed, detail);
    co_return ApprovalResubmitContext{seed.copyWith(instanceId, detail.taskId), detail.taskId};
}

} // namespace

TodoApprovalResubmitTaskDataSource::TodoApprovalResubmitTaskDataSource(TodoApi api)
    : m_api(std::move(api))
{}

QCoro::Task<FlowHistoryListVo> TodoApprovalResubmitTaskDataSource::getFlowHistory(QString businessId) const
{
    return m_api.getFlowHistory(std::move(businessId));
}

QCoro::Task<TaskDetailVo> TodoApprovalResubmitTaskDataSource::getTaskDetail(QString taskId) const
{
    return m_api.getTaskDetail(std::move(taskId));
}

// The directory is moved into shared ownership so that a running resolve can hold it without
// copying it for each call.
ApprovalResubmitTaskResolver::ApprovalResubmitTaskResolver(
    std::shared_ptr<const ApprovalResubmitTaskDataSource> dataSource, AppBusinessDirectory directory,
    std::optional<ManagementBusinessDomain> domain)
    : m_dataSource(std::move(dataSource))
    , m_directory(std::make_shared<const AppBusinessDirectory>(std::move(directory)))
    , m_domain(domain)
{}

QCoro::Task<ApprovalResubmitContext> ApprovalResubmitTaskResolver::resolve(ApprovalResubmitSeed seed) const
{
    // The coroutine keeps its own references, so the resolver may go before the reads end.
    return resolveSeed(m_dataSource, m_directory, m_domain, std::move(seed));
}
