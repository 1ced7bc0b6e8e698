/*
 * Sets up what the reimbursement list page needs: the list controller, the approval detail, the
 * dictionaries and the callbacks, for the factory or the av domain. The constructor layers the
 * workflow routes under the expense and file routes, ties one record to its approval task, signs
 * in again for av and then builds the controllers over that session. A test takes the inputs,
 * narrows the rights if it wants, opens the page and waits for the loads; clicks on create and
 * edit end up in a counter and a list.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/expenses/pages/desktop_reimbursement_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"

#include "features/expenses/reimbursement_world.h"
#include "service/workflow_routes.h"
#include "support/list_page_world.h"

#include <memory>

// The reimbursement list page over the routes of the local service of one domain (av: the same
// records over the project-management adapter), with the shared approval detail over the workflow
// routes: 7001 waits for the user's approval under its task "t7001".
struct ReimbursementPageWorld : ReimbursementWorld, ListPageWorldSupport<DesktopReimbursementPage>
{
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    // Declared after the adapter, so the controller is destroyed before the repositories it reads
    // through.
    std::unique_ptr<DesktopReimbursementController> list;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    QList<DesktopReimbursementRow> edited;
    int created = 0;
    bool av = false;

    // In av the records are moved to the other domain before the base installs them, so the
    // factory side is left without records.
    explicit ReimbursementPageWorld(ExpenseApplyRoutesSeed seed = listSample(), bool inAv = false)
        : ReimbursementWorld(inAv ? inAvOnly(std::move(seed)) : std::move(seed))
        , av(inAv)
    {
        WorkflowSeed flows = waitingApprovalsSeed({"7002"}, "财务审批", "李四", "请补充发票");
        WorkflowFlow waiting;
        waiting.businessId = "7001";
        // The task id here and the one written to record 7001 below have to be equal, or the row
        // and its approval would point to different tasks.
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
        // Runs after the routes are installed again, because that replaced the state behind the
        // pointer. The lookup reads the id as text, and the JSON library throws on a value of
        // another type, so a seed given here needs text ids, as listed() writes them.
        routes->change([this](ExpenseApplyRoutesSeed &stored) {
            for (nlohmann::ordered_json &record : (av ? stored.av : stored.factory).records) {
                if (record.value("reimbursementId", std::string()) == "7001") {
                    record["taskId"] = "t7001";
                }
            }
        });
        // The base has signed in for the factory. The av session has to be in place before the
        // dictionaries, the approval and the adapter are built from the fixture.
        if (av) {
            fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        }
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        if (av) {
            const auto yes = [] { return true; };
            // All five rights are granted, so what a test forbids is decided by the page inputs
            // and not by the adapter.
            adapter = std::make_unique<AvProjectManagementRepositories>(
                AvProjectManagementRights{yes, yes, yes, yes, yes}, *fixture.scope(), *fixture.registry,
                fixture.client.get());
            list.reset(new DesktopReimbursementController(avReimbursementRepository(*adapter), [] {
                return QDateTime(QDate(2026, 12, 19), QTime(10, 0));
            }));
        } else {
            list.reset(controller());
        }
    }

    // The factory sample's records as the av tenant's.
    static ExpenseApplyRoutesSeed inAvOnly(ExpenseApplyRoutesSeed seed)
    {
        // Replaces whatever av records the seed had; its projects, loans and dictionaries stay
        // where they are.
        seed.av.records = std::move(seed.factory.records);
        seed.factory.records.clear();
        return seed;
    }

    // The page holds plain pointers to the controllers and the context declared here, but belongs
    // to a base, which is destroyed after them. Dropping it first keeps it from outliving what it
    // points to.
    ~ReimbursementPageWorld() { page.reset(); }

    // A right to create or edit is expressed by a callback being set: without it the function
    // stays empty. Deletion and approvals are plain flags, and export is allowed in both domains.
    // The callbacks capture this world, so the inputs must not be used after it.
    DesktopReimbursementPageInputs inputs(bool approvalsVisible = true, bool mayDelete = true,
                                          bool mayEdit = true, bool mayCreate = true)
    {
        DesktopReimbursementPageInputs result;
        result.controller = list.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.readPolicy =
            av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory();
        // The factory leaves the exporter as it is by default; av needs one that reads through its
        // own adapter.
        if (av) {
            result.exporter = DesktopReimbursementExport(avReimbursementRepository(*adapter));
        }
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

    // Waits for the five kinds of work the controller can have under way, and is meant for after
    // an action; open() waits for the list and its summary alone.
    bool idle()
    {
        return waitUntil([this] {
            return !list->isLoading() && !list->isDeleting() && !list->isDetailLoading() &&
                   !list->isSummaryLoading() && !list->isAttachmentsLoading();
        });
    }

    bool open(DesktopReimbursementPageInputs given)
    {
        return showPage(std::move(given), [this] { return !list->isLoading() && !list->isSummaryLoading(); });
    }
    bool open() { return open(inputs()); }
};
