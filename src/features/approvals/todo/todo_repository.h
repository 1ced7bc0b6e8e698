#pragma once

#include "features/approvals/todo/apis/todo_api.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

// Who must approve an own application now, and at which node.
struct ApprovalMineProgress
{
    QString approvers;
    QString node;
    friend bool operator==(const ApprovalMineProgress &, const ApprovalMineProgress &) = default;
};

// The task lists' reads and actions over one task interface, with the two look-ups that read a
// flow's history.
class TodoRepository final
{
public:
    explicit TodoRepository(TodoApi api);

    QCoro::Task<ApprovalTaskPage> pageByTaskWait(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByTaskFinish(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByTaskCopy(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByCurrent(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<QList<SystemUserVo>> listUsersByKeyword(QString keyword) const;
    QCoro::Task<TaskDetailVo> getTaskDetail(QString taskId) const;
    QCoro::Task<void> urgeTask(QString message, QStringList taskIds) const;
    QCoro::Task<void> cancelProcessApply(QString businessId) const;
    QCoro::Task<void> deleteProcessInstance(QString instanceId) const;

    // The open nodes of an own application's flow; nothing is read without both identities.
    QCoro::Task<ApprovalMineProgress> currentMineProgress(ApprovalTask task) const;
    // The task id itself, else the open tasks of the flow's history.
    QCoro::Task<QStringList> resolveUrgeTaskIds(ApprovalTask task) const;

    const TodoApi &api() const { return m_api; }

private:
    TodoApi m_api;
};
