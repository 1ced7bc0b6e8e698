/*
 * Builds the project list page with all it depends on, so that a test can open it and look at what
 * it did. The constructor installs the service routes, signs in, then builds the dictionaries, the
 * approval detail and the controller for the av or the factory domain. inputs hands those parts to
 * the page as raw pointers, along with callbacks that record what was created or edited. open
 * shows the page and waits for its first load, and idle waits for later work to end.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_page.h"

#include "features/projects/av_project_list_repository.h"
#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"
#include "support/test_support.h"

#include <QtWidgets/QAbstractButton>

#include <memory>

// The page over the local service's project routes of one domain, signed in to that domain.
struct ProjectListPageWorld : ListPageWorldSupport<DesktopProjectListPage>
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectRoutesState> routes;
    // Set in the av domain and null in the factory domain. Declared before the controller, whose
    // repository is made from it, so it is destroyed after it.
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopProjectListController> controller;
    DesktopWorkspaceContextController context;
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<DictCache> dictionaries;
    // The shared approval detail over the local workflow routes.
    std::unique_ptr<DesktopApprovalDetailController> approval;
    QList<DesktopProjectListRow> edited;
    int created = 0;
    bool av = false;

    // Without projects, 23 are generated. An empty list is different from no list: it gives a
    // service that has no projects.
    explicit ProjectListPageWorld(bool inAv = false,
                                  std::optional<std::vector<nlohmann::ordered_json>> projects = {})
        : av(inAv)
    {
        ProjectRoutesSeed seed;
        seed.projects = projects ? std::move(*projects) : generateProjects(23, av, 1);
        routes = av ? installProjectRoutes(fixture.service, {}, std::move(seed))
                    : installProjectRoutes(fixture.service, std::move(seed));
        TenantSeed tenant;
        tenant.dictionaries = projectStatusDictionaries();
        installTenantRoutes(fixture.service, tenant);
        workflow = installWorkflowRoutes(fixture.service, projectWorkflowSeed());
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        dictionaries = listPageDictionaries(fixture);
        // The approval detail is built on the dictionaries. It is declared after them and so is
        // destroyed first.
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        // A fixed clock, 5 March 2026 at 09:00, keeps results that depend on the current time the
        // same on every run.
        const auto now = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); };
        if (av) {
            // The repository's delete rights are granted throughout. What the page offers is set
            // apart from them, by mayDelete in inputs.
            AvProjectManagementRights rights;
            rights.canDeleteProjects = [] { return true; };
            rights.canDeleteInvoices = [] { return true; };
            adapter = std::make_unique<AvProjectManagementRepositories>(
                rights, *fixture.scope(), *fixture.registry, fixture.client.get());
            controller =
                std::make_unique<DesktopProjectListController>(avProjectListRepository(*adapter), now);
        } else {
            ApiClient *client = fixture.client.get();
            auto repository = std::make_shared<DesktopProjectListRepository>(
                DesktopProjectListApi(ApiOperations::of(*client)),
                [client](QString path) { return client->get(path); });
            controller = std::make_unique<DesktopProjectListController>(repository, now);
        }
    }

    // The page lives in the base class, which is destroyed after this struct's own members.
    // Without the reset it would outlast the controller, context and approval detail it points to.
    ~ProjectListPageWorld() { page.reset(); }

    // Every project's approval: started, then waiting at the manager, with one comment.
    static WorkflowSeed projectWorkflowSeed()
    {
        std::vector<std::string> ids;
        // Covers ids 1 to 40, more than the 23 default projects, so a test may supply its own
        // projects up to that id.
        for (int id = 1; id <= 40; ++id) {
            ids.push_back(std::to_string(id));
        }
        return waitingApprovalsSeed(ids, "项目经理审批", "李四,王五", "请补充合同附件");
    }
    // How many times the approval section read a project's history.
    std::size_t historyReads(const QString &projectId) const
    {
        return approvalHistoryReads(fixture, projectId);
    }

    // A right that is withheld leaves its callback empty. The callbacks capture this world, so the
    // page must not outlive it.
    DesktopProjectListPageInputs inputs(bool mayDelete = true, bool mayEdit = true, bool mayCreate = true)
    {
        DesktopProjectListPageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.readPolicy =
            av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory();
        result.mayDelete = mayDelete;
        // Export is offered in the factory domain and not in av.
        result.mayExport = !av;
        if (mayCreate) {
            result.create = [this] { ++created; };
        }
        if (mayEdit) {
            result.edit = [this](const DesktopProjectListRow &row) { edited.append(row); };
        }
        return result;
    }

    // Builds and shows the page and waits until its first load and restore are done.
    bool open(DesktopProjectListPageInputs pageInputs)
    {
        // On a second call the new page is built before the assignment destroys the old one, so
        // for a moment both share the controller.
        page = std::make_unique<DesktopProjectListPage>(std::move(pageInputs));
        page->resize(1600, 1000);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }
    bool open() { return open(inputs()); }

    // Looks at the controller's flags alone, so the action has to be started before the call. The
    // result is false if the work does not end in time.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading();
        });
    }

    std::vector<ServiceRequest> listRequests() const
    {
        return fixture.service.requests("GET", av ? "/av/project/list" : "/erp/project/list");
    }
};
