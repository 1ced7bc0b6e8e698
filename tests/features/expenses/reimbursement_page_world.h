#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/expenses/pages/desktop_reimbursement_page.h"
#include "features/project_management/desktop_project_management_read_policy.h"

#include "features/expenses/reimbursement_world.h"
#include "service/workflow_routes.h"
#include "support/list_page_world.h"

#include <memory>

// The reimbursement list page over the factory routes of the local service, with the shared approval
// detail over the workflow routes: 7001 waits for the user's approval under its task "t7001".
struct ReimbursementPageWorld : ReimbursementWorld, ListPageWorldSupport<DesktopReimbursementPage>
{
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<DesktopReimbursementController> list;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    QList<DesktopReimbursementRow> edited;
    int created = 0;

    explicit ReimbursementPageWorld(ExpenseApplyRoutesSeed seed = listSample())
        : ReimbursementWorld(std::move(seed))
    {
        WorkflowSeed flows = waitingApprovalsSeed({"7002"}, "财务审批", "李四", "请补充发票");
        WorkflowFlow waiting;
        waiting.businessId = "7001";
        waiting.instanceId = "i7001";
        waiting.taskId = "t7001";
        waiting.flowCode = "erp_reimbursement_add";
        waiting.flowName = "报销审批";
        waiting.businessKey = "reimbursement";
        waiting.nodeName = "财务审批";
        waiting.approverName = "演示管理员";
        waiting.wait = true;
        addWorkflowFlow(flows, waiting);
        workflow = installWorkflowRoutes(fixture.service, std::move(flows));
        // The expense and file routes answer the records and their files, installed again over the
        // workflow's.
        routes = installExpenseApplyRoutes(fixture.service, routes->seed());
        files = installFileRoutes(fixture.service, files->seed());
        routes->change([](ExpenseApplyRoutesSeed &stored) {
            for (nlohmann::ordered_json &record : stored.factory.records) {
                if (record.value("reimbursementId", std::string()) == "7001") {
                    record["taskId"] = "t7001";
                }
            }
        });
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        list.reset(controller());
    }

    ~ReimbursementPageWorld() { page.reset(); }

    DesktopReimbursementPageInputs inputs(bool approvalsVisible = true, bool mayDelete = true, bool mayEdit = true,
                                          bool mayCreate = true)
    {
        DesktopReimbursementPageInputs result;
        result.controller = list.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.readPolicy = &DesktopProjectManagementReadPolicy::factory();
        result.approvalsVisible = approvalsVisible;
        result.mayDelete = mayDelete;
        result.mayExport = true;
        if (mayCreate) {
            result.create = [this] { ++created; };
        }
        if (mayEdit) {
            result.edit = [this](const DesktopReimbursementRow &row) { edited.append(row); };
        }
        return result;
    }

    bool idle()
    {
        return waitUntil([this] {
            return !list->isLoading() && !list->isDeleting() && !list->isDetailLoading() && !list->isSummaryLoading() &&
                   !list->isAttachmentsLoading();
        });
    }

    bool open(DesktopReimbursementPageInputs given)
    {
        return showPage(std::move(given), [this] { return !list->isLoading() && !list->isSummaryLoading(); });
    }
    bool open() { return open(inputs()); }
};
