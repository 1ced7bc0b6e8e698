/*
 * Hands the task list reads and actions on to one task interface and adds two look-ups that read a
 * flow's history. Both look-ups settle the business and instance ids first, fetch the history by
 * business id, refuse one that names another instance, and then walk its waiting nodes. They
 * differ when an identity is missing: the progress look-up answers with empty texts, while the
 * urge look-up throws. The object keeps no state between calls beyond that interface.
 */
#include "features/approvals/todo/todo_repository.h"

#include "core/errors.h"
#include "features/approvals/todo/models/approval_detail_entry.h"

namespace {

// Each distinct non-empty name once, in the order first seen.
void addDistinct(QStringList &names, const QString &name)
{
    // Trimming comes before the duplicate test, so "A" and " A " count as one name.
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && !names.contains(trimmed)) {
        names.append(trimmed);
    }
}

// A history that carries no instance id is accepted; only a different, non-blank id throws. The
// second argument is compared as given.
void checkInstance(const FlowHistoryListVo &history, const QString &instanceId)
{
    const QString historyInstance = history.instanceId.trimmed();
    if (!historyInstance.isEmpty() && historyInstance != instanceId) {
        throw ApiException(QStringLiteral("审批记录与当前流程实例不一致"));
    }
}

// A node without an instance id counts as part of the flow, so only nodes that name another
// instance are left out.
bool belongsTo(const FlowHistoryVo &node, const QString &instanceId)
{
    const QString nodeInstance = node.instanceId.value_or(QString()).trimmed();
    return nodeInstance.isEmpty() || nodeInstance == instanceId;
}

} // namespace

TodoRepository::TodoRepository(TodoApi api)
    : m_api(std::move(api))
{}

QCoro::Task<ApprovalTaskPage> TodoRepository::pageByTaskWait(TodoFilter filter, int pageNum,
                                                             int pageSize) const
{
    return m_api.pageByTaskWait(std::move(filter), pageNum, pageSize);
}

QCoro::Task<ApprovalTaskPage> TodoRepository::pageByTaskFinish(TodoFilter filter, int pageNum,
                                                               int pageSize) const
{
    return m_api.pageByTaskFinish(std::move(filter), pageNum, pageSize);
}

QCoro::Task<ApprovalTaskPage> TodoRepository::pageByTaskCopy(TodoFilter filter, int pageNum,
                                                             int pageSize) const
{
    return m_api.pageByTaskCopy(std::move(filter), pageNum, pageSize);
}

QCoro::Task<ApprovalTaskPage> TodoRepository::pageByCurrent(TodoFilter filter, int pageNum,
                                                            int pageSize) const
{
    return m_api.pageByCurrent(std::move(filter), pageNum, pageSize);
}

QCoro::Task<QList<SystemUserVo>> TodoRepository::listUsersByKeyword(QString keyword) const
{
    return m_api.listUsersByKeyword(std::move(keyword));
}

QCoro::Task<TaskDetailVo> TodoRepository::getTaskDetail(QString taskId) const
{
    return m_api.getTaskDetail(std::move(taskId));
}

QCoro::Task<void> TodoRepository::urgeTask(QString message, QStringList taskIds) const
{
    return m_api.remindTask(std::move(message), std::move(taskIds));
}

QCoro::Task<void> TodoRepository::cancelProcessApply(QString businessId) const
{
    return m_api.cancelProcessApply(std::move(businessId));
}

QCoro::Task<void> TodoRepository::deleteProcessInstance(QString instanceId) const
{
    return m_api.deleteProcessInstance(std::move(instanceId));
}

QCoro::Task<ApprovalMineProgress> TodoRepository::currentMineProgress(ApprovalTask task) const
{
    const QString businessId = task.businessId.value_or(QString()).trimmed();
    // An own application may lack an instance id; its record id then stands in for it.
    const QString instanceId =
        cleanedText(task.instanceId).value_or(cleanedText(task.id).value_or(QString()));
    if (businessId.isEmpty() || instanceId.isEmpty()) {
        co_return ApprovalMineProgress();
    }
    const FlowHistoryListVo history = co_await m_api.getFlowHistory(businessId);
    checkInstance(history, instanceId);
    QStringList nodes;
    QStringList approvers;
    for (const FlowHistoryVo &node : history.list) {
        if (node.id.isEmpty() || node.flowStatus != QLatin1String("waiting") ||
            !belongsTo(node, instanceId)) {
            continue;
        }
        addDistinct(nodes, node.nodeName);
        // One node can name several approvers. "A,B" on one node and "B,C" on the next end as
        // "A、B、C", and the empty piece that an empty text splits into is dropped by addDistinct.
        for (const QString &name : node.approveName.split(QLatin1Char(','))) {
            addDistinct(approvers, name);
        }
    }
    co_return ApprovalMineProgress{approvers.join(QStringLiteral("、")), nodes.join(QStringLiteral("、"))};
}

QCoro::Task<QStringList> TodoRepository::resolveUrgeTaskIds(ApprovalTask task) const
{
    // A task that knows its own id needs no history read, and the identity checks below do not
    // apply to it.
    if (const std::optional<QString> taskId = cleanedText(task.taskId)) {
        co_return QStringList{*taskId};
    }
    const QString businessId = task.businessId.value_or(QString()).trimmed();
    QString instanceId = cleanedText(task.instanceId).value_or(QString());
    // Only a "mine" task may use its record id as the instance id; for other types a missing
    // instance id ends in the exception below.
    if (instanceId.isEmpty() && task.taskType == QLatin1String("mine")) {
        instanceId = cleanedText(task.id).value_or(QString());
    }
    if (businessId.isEmpty() || instanceId.isEmpty()) {
        throw ApiException(QStringLiteral("缺少催办所需的流程身份，请刷新后重试"));
    }
    const FlowHistoryListVo history = co_await m_api.getFlowHistory(businessId);
    checkInstance(history, instanceId);
    QStringList ids;
    for (const FlowHistoryVo &node : history.list) {
        const QString id = node.id.trimmed();
        if (node.flowStatus.trimmed() == QLatin1String("waiting") && !id.isEmpty() &&
            belongsTo(node, instanceId)) {
            ids.append(id);
        }
    }
    // An empty result is an error, so a caller that gets a list has at least one id to urge.
    if (ids.isEmpty()) {
        throw ApiException(QStringLiteral("未找到当前待办任务，请刷新后重试"));
    }
    co_return ids;
}
