#pragma once

#include "core/session/session_realm.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_resubmit.h"
#include "features/approvals/todo/models/flow_history_vo.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The reads the resolver needs.
class ApprovalResubmitTaskDataSource
{
public:
    virtual ~ApprovalResubmitTaskDataSource() = default;
    virtual QCoro::Task<FlowHistoryListVo> getFlowHistory(QString businessId) const = 0;
    virtual QCoro::Task<TaskDetailVo> getTaskDetail(QString taskId) const = 0;
};

class TodoApprovalResubmitTaskDataSource final : public ApprovalResubmitTaskDataSource
{
public:
    explicit TodoApprovalResubmitTaskDataSource(TodoApi api);
    QCoro::Task<FlowHistoryListVo> getFlowHistory(QString businessId) const override;
    QCoro::Task<TaskDetailVo> getTaskDetail(QString taskId) const override;

private:
    TodoApi m_api;
};

// Finds the one open returned task of a record in its history and checks it against the seed, the
// directory's type evidence and the session's business domain. Fails with ApiException (message
// only); resubmission exists only for factory flows.
class ApprovalResubmitTaskResolver final
{
public:
    ApprovalResubmitTaskResolver(std::shared_ptr<const ApprovalResubmitTaskDataSource> dataSource,
                                 AppBusinessDirectory directory,
                                 std::optional<ManagementBusinessDomain> domain);

    QCoro::Task<ApprovalResubmitContext> resolve(ApprovalResubmitSeed seed) const;

private:
    std::shared_ptr<const ApprovalResubmitTaskDataSource> m_dataSource;
    std::shared_ptr<const AppBusinessDirectory> m_directory;
    std::optional<ManagementBusinessDomain> m_domain;
};
