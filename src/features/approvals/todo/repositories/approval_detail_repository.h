#pragma once

#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/business/business_detail_repository.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_detail_context.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_detail_model.h"
#include "features/approvals/todo/models/flow_history_vo.h"
#include "features/approvals/todo/models/task_detail_vo.h"

#include <QCoro/QCoroTask>

#include <optional>

// What one load has established before the business record is read: the checked identity and the
// workflow history. An empty history that was not read yet is a placeholder (historyLoaded false).
struct ApprovalDetailBaseData
{
    ApprovalDetailContext context;
    FlowHistoryListVo history;
    bool historyLoaded = false;

    ApprovalDetailBaseData withTaskDetail(const TaskDetailVo &taskDetail) const;
    ApprovalDetailBaseData withHistory(FlowHistoryListVo history) const;

    ApprovalDetailModel buildDetailFromPresentation(const BusinessDetailPresentation &presentation) const;
    // A detail of a type without business view: the flow's basic facts and its history.
    ApprovalDetailModel buildFallbackDetail() const;
    // The workflow part alone, shown while (or although) the business record is not there.
    ApprovalDetailModel buildShellDetail() const;
};

// The data access of one approval detail and every identity check between the entry, the task
// detail and the session's business domain. Its failures are ApiExceptions with a message only.
// Stateless; a caller keeps it alive (shared) while a call runs.
class ApprovalDetailRepository final
{
public:
    // Over the business directory with every provider of the task interface.
    explicit ApprovalDetailRepository(TodoApi api);
    // Over a directory of the caller's (other providers, tests).
    ApprovalDetailRepository(TodoApi api, AppBusinessDirectory businessDirectory);

    const TodoApi &api() const { return m_api; }
    const AppBusinessDirectory &businessDirectory() const { return m_businessDirectory; }
    // Whether the record of the type can be read as business content.
    bool hasDetailProvider(AppBusinessType type) const;

    // The checked identity; a type without provider comes with its history read at once.
    QCoro::Task<ApprovalDetailBaseData> loadBaseDetail(ApprovalDetailEntry entry) const;
    // Reads and checks the task detail unless the context already holds one or has no task.
    QCoro::Task<ApprovalDetailBaseData> loadTaskContext(ApprovalDetailBaseData base) const;
    QCoro::Task<ApprovalDetailBaseData> loadFlowHistory(ApprovalDetailBaseData base) const;
    QCoro::Task<BusinessDetailPresentation> loadBusinessPresentation(ApprovalDetailBaseData base) const;

private:
    ApprovalDetailContext contextFromResolvedEntry(const ApprovalDetailEntry &entry) const;
    void validateDomain(const std::optional<QString> &flowCode) const;
    void validateTypeEvidence(const TaskDetailVo &taskDetail, AppBusinessType type) const;

    TodoApi m_api;
    AppBusinessDirectory m_businessDirectory;
    BusinessDetailRepository m_businessDetails;
};
