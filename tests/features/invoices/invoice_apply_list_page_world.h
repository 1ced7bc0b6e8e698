/*
 * Runs the invoice application list page against a local HTTP service. The constructor installs
 * the routes, signs in to one domain and builds the dictionaries, approval detail and list
 * controller on that session. inputs() hands pointers to them to the page, open() shows it and
 * waits, and the query readers tell what the service was asked. The flag av is set once and
 * decides sign-in, repository, exporter, read policy and query log together, so a world stays in
 * one domain for its whole life.
 */
#pragma once

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/invoices/desktop_invoice_apply_list_api.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/invoices/pages/desktop_invoice_apply_list_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "invoice_apply_list_fixture.h"

#include "features/invoices/av_invoice_apply_list_repository.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"
#include "support/test_support.h"

#include <memory>

// The invoice application list page over the local service's invoice routes of one domain (the shared
// fixture's applications), signed in to that domain, with the shared approval detail over the
// workflow routes.
struct InvoiceApplyListPageWorld : ListPageWorldSupport<DesktopInvoiceApplyListPage>
{
    using Json = nlohmann::ordered_json;

    ApiFixture fixture{LocalService::Protocol::Http};
    InvoiceApplyListFixture::InvoiceApplyListRoutes routes;
    std::shared_ptr<WorkflowRoutesState> workflow;
    // Set in the av domain and null in the factory one; the code that dereferences it sits behind
    // the same av check. It is declared before the controller so that it is destroyed after it.
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopInvoiceApplyListController> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    // What the page's edit callback was given, in call order; created counts the calls of the
    // create callback in the same way.
    QList<DesktopInvoiceApplyListRow> edited;
    int created = 0;
    bool av = false;
    // The av adapter's delete right.
    bool mayDeleteOnService = true;

    explicit InvoiceApplyListPageWorld(bool inAv = false)
        : av(inAv)
    {
        // The workflow routes answer record reads too; the invoice routes, installed after them, take
        // the invoice paths over.
        workflow = installWorkflowRoutes(fixture.service,
                                         waitingApprovalsSeed({"101", "102", "103", "104", "201", "202"},
                                                              "财务审批", "李四", "请核对开票抬头"));
        routes = InvoiceApplyListFixture::install(fixture.service);
        TenantSeed tenant;
        tenant.dictionaries["erp_approve_status"] = approveStatusDictionary(av);
        installTenantRoutes(fixture.service, tenant);
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        ApiClient *client = fixture.client.get();
        if (av) {
            AvProjectManagementRights rights;
            // Reads the member at each call, so a test can withdraw the right after the world is
            // built. The lambda holds this, so the world must stay at its address.
            rights.canDeleteInvoices = [this] { return mayDeleteOnService; };
            adapter = std::make_unique<AvProjectManagementRepositories>(rights, *fixture.scope(),
                                                                        *fixture.registry, client);
            controller =
                std::make_unique<DesktopInvoiceApplyListController>(avInvoiceApplyListRepository(*adapter));
        } else {
            // The factory repository gets a read and a delete operation and nothing else; create
            // and edit go no further than the callbacks set in inputs().
            const ApiOperations operations = ApiOperations::of(*client);
            controller = std::make_unique<DesktopInvoiceApplyListController>(
                std::make_shared<DesktopInvoiceApplyListRepository>(
                    DesktopInvoiceApplyListApi(operations.rawGet, operations.del)));
        }
    }

    // The page belongs to the base class, which is destroyed after the members of this one.
    // Without the reset it would outlive the controller, context and approval detail it points to.
    ~InvoiceApplyListPageWorld() { page.reset(); }

    // A false mayCreate or mayEdit leaves the callback empty, while delete and export are passed
    // on as flags. mayDelete is the page's right and is independent of mayDeleteOnService: with
    // true here and false there, the av page is granted a deletion that the adapter's right
    // denies.
    DesktopInvoiceApplyListPageInputs inputs(bool approvalsVisible = true, bool mayDelete = true,
                                             bool mayEdit = true, bool mayCreate = true,
                                             bool mayExport = true)
    {
        DesktopInvoiceApplyListPageInputs result;
        result.approvalDetail = approval.get();
        result.mayDelete = mayDelete;
        result.mayExport = mayExport;
        result.context = &context;
        result.controller = controller.get();
        if (av) {
            // The exporter gets a repository of its own over the same adapter. In the factory
            // domain the field keeps its default.
            result.exporter = DesktopInvoiceApplyExport(avInvoiceApplyListRepository(*adapter));
        }
        if (mayCreate) {
            result.create = [this] { ++created; };
        }
        if (mayEdit) {
            result.edit = [this](const DesktopInvoiceApplyListRow &row) { edited.append(row); };
        }
        result.readPolicy =
            av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory();
        result.approvalsVisible = approvalsVisible;
        return result;
    }

    // Also waits for deletions and detail loads, which open() leaves out, so use it after an
    // action on the page. The result is false when the work did not settle in time.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading() &&
                   !controller->isSummaryLoading() && !controller->isLoadingIssuers();
        });
    }

    // Builds and shows the page and waits until its first load, totals, issuers and restore are done.
    bool open(DesktopInvoiceApplyListPageInputs pageInputs)
    {
        return showPage(std::move(pageInputs), [this] {
            return !controller->isLoading() && !controller->isSummaryLoading() &&
                   !controller->isLoadingIssuers();
        });
    }
    bool open() { return open(inputs()); }

    std::vector<ServiceFields> listQueries() const { return routes.list->listQueries(av); }
    std::vector<ServiceFields> summaryQueries() const { return routes.list->summaryQueries(av); }
    std::size_t historyReads(const QString &id) const { return approvalHistoryReads(fixture, id); }
    // Gives empty fields when no list query was recorded, because back() must not be called on an
    // empty vector.
    ServiceFields lastListQuery() const
    {
        const std::vector<ServiceFields> queries = listQueries();
        return queries.empty() ? ServiceFields{} : queries.back();
    }
};
