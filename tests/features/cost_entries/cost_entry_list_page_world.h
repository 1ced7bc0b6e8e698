/*
 * Builds a ready world for tests of the cost entry list page: a local HTTP service with workflow,
 * cost entry and tenant routes, a signed-in client, and the controller and approval detail the
 * page works with. The constructor's flag picks the factory or the av domain, and with it the
 * repository, the paths and the read policy. A test constructs the world, calls open, acts on the
 * inherited page, waits with idle and then reads the recorded requests or callbacks. The page
 * holds pointers into this struct, so it has to be destroyed before the rest.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_list_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"

#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "service/cost_entry_routes.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"
#include "support/test_support.h"

#include <memory>

// The cost entry list page over the local service's cost entry routes of one domain, signed in to
// that domain, with the shared approval detail over the workflow routes.
struct CostEntryListPageWorld : ListPageWorldSupport<DesktopProjectCostEntryListPage>
{
    using Json = nlohmann::ordered_json;

    // Declared first and so destroyed last, because the adapter, controller, dictionaries and
    // approval detail are built on its client, scope or registry.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<CostEntryRoutesState> routes;
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopProjectCostEntryListController> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    // Rows passed to the edit callback, in call order; no editor is opened.
    QList<DesktopProjectCostEntryListRow> edited;
    int created = 0;
    // Set in the initializer list, because the constructor body, the paths and the inputs all
    // branch on it.
    bool av = false;
    // The av adapter's delete right.
    bool mayDeleteOnService = true;

    // Routes and tenant data are in place before the sign-in, and the repositories follow it
    // because they need the signed-in scope and client. Leaving out the entries gives generated
    // ones.
    explicit CostEntryListPageWorld(bool inAv = false, std::optional<std::vector<Json>> entries = {})
        : av(inAv)
    {
        // The workflow routes answer record reads too; the cost entry routes, installed after them,
        // take the cost entry paths over.
        workflow = installWorkflowRoutes(fixture.service, entryWorkflowSeed());
        CostEntryRoutesSeed seed;
        // An optional that holds an empty vector still counts as given, so passing
        // std::vector<Json>{} gives an empty list, while passing {} gives the 23 generated
        // entries.
        seed.entries = entries ? std::move(*entries) : generateCostEntries(23, av);
        seed.costTypes = costTypes();
        // Only one branch of the conditional runs, so the seed is moved from once.
        routes = av ? installCostEntryRoutes(fixture.service, {}, std::move(seed))
                    : installCostEntryRoutes(fixture.service, std::move(seed));
        TenantSeed tenant;
        tenant.dictionaries["erp_approve_status"] = approveStatusDictionary(av);
        tenant.dictionaries["erp_bill_status"] =
            Json::array({listDictEntry("草稿", "draft", 1), listDictEntry("已提交", "submitted", 2)});
        installTenantRoutes(fixture.service, tenant);
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        // The dictionaries come before the approval detail, which is built with a reference to
        // them.
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        // A borrowed pointer; the fixture keeps ownership of the client.
        ApiClient *client = fixture.client.get();
        if (av) {
            AvProjectManagementRights rights;
            // Reads the member at each call instead of copying it, so a test can flip
            // mayDeleteOnService after the world is built.
            rights.canDeleteCostEntries = [this] { return mayDeleteOnService; };
            // The scope is dereferenced here, so the sign-in above has to come first.
            adapter = std::make_unique<AvProjectManagementRepositories>(rights, *fixture.scope(),
                                                                        *fixture.registry, client);
            controller =
                std::make_unique<DesktopProjectCostEntryListController>(avCostEntryListRepository(*adapter));
        } else {
            // The factory list talks to the service straight through the client's operations,
            // without an adapter.
            controller = std::make_unique<DesktopProjectCostEntryListController>(
                std::make_shared<DesktopProjectCostEntryListRepository>(
                    DesktopProjectCostEntryListApi(ApiOperations::of(*client))));
        }
    }

    // The page lives in the base class, whose members outlive the ones declared here. Without this
    // reset it would be destroyed after the controller, context and approval detail it points to.
    ~CostEntryListPageWorld() { page.reset(); }

    // The generated entries' types 1 to 6 and a reserve-fund loan.
    static std::vector<Json> costTypes()
    {
        // Types 1 to 3 are project payments and 4 to 6 admin payments, so both entry types are
        // covered.
        std::vector<Json> types;
        for (int id = 1; id <= 6; ++id) {
            types.push_back({{"typeId", std::to_string(id)},
                             {"typeName", "成本类型 " + std::to_string(id)},
                             {"entryType", id <= 3 ? "project_payment" : "admin_payment"},
                             {"status", "enabled"}});
        }
        // The loan carries no status, unlike the six types above.
        types.push_back({{"typeId", "9"}, {"typeName", "备用金借款"}, {"entryType", "admin_payment"}});
        return types;
    }

    // Every generated entry's approval: started, then waiting at finance, with one comment.
    static WorkflowSeed entryWorkflowSeed()
    {
        // Covers ids 500000 to 500029, thirty approvals, which is more than the 23 entries
        // generated by default.
        std::vector<std::string> ids;
        for (long long id = 500000; id < 500030; ++id) {
            ids.push_back(std::to_string(id));
        }
        return waitingApprovalsSeed(ids, "财务审批", "李四", "请补充发票");
    }

    // Delete and export go to the page as flags, while create and edit are granted by setting
    // their callbacks, so a refused one stays unset. In the av domain mayDelete is separate from
    // mayDeleteOnService, which lets a test make the two disagree.
    DesktopProjectCostEntryListPageInputs inputs(bool mayDelete = true, bool mayEdit = true,
                                                 bool mayCreate = true, bool mayExport = true)
    {
        DesktopProjectCostEntryListPageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.readPolicy =
            av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory();
        result.currentUserId = [] { return QStringLiteral("1"); };
        result.mayDelete = mayDelete;
        result.mayExport = mayExport;
        // Only the av inputs replace the default exporter, with one that reads through the
        // adapter's repository.
        if (av) {
            result.exporter = DesktopProjectCostEntryListExport(avCostEntryListRepository(*adapter));
        }
        if (mayCreate) {
            result.create = [this] { ++created; };
        }
        if (mayEdit) {
            result.edit = [this](const DesktopProjectCostEntryListRow &row) { edited.append(row); };
        }
        return result;
    }

    // Builds and shows the page and waits until its first load and restore are done.
    bool open(DesktopProjectCostEntryListPageInputs pageInputs)
    {
        // The list and its summary have separate loading flags, so both are waited for.
        return showPage(std::move(pageInputs),
                        [this] { return !controller->isLoading() && !controller->isSummaryLoading(); });
    }
    bool open() { return open(inputs()); }

    // Also covers deletes and detail loads, which open does not wait for. Call it after an action
    // before looking at the page or the recorded requests.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading() &&
                   !controller->isSummaryLoading();
        });
    }

    std::string listPath() const
    {
        return av ? "/av/project/cost-entry/list" : "/erp/project/cost-entry/list";
    }
    // The two domains differ in the last segment as well as in the prefix.
    std::string summaryPath() const
    {
        return av ? "/av/project/cost-entry/amount-summary" : "/erp/project/cost-entry/personal-summary";
    }
    // Appends the text unchanged, so "500001" gives /erp/project/cost-entry/500001 in the factory
    // domain.
    std::string entryPath(const QString &ids) const
    {
        return (av ? "/av/project/cost-entry/" : "/erp/project/cost-entry/") + ids.toStdString();
    }
    std::vector<ServiceRequest> listRequests() const { return fixture.service.requests("GET", listPath()); }
    std::vector<ServiceRequest> summaryRequests() const
    {
        return fixture.service.requests("GET", summaryPath());
    }
    std::size_t historyReads(const QString &id) const { return approvalHistoryReads(fixture, id); }
};
