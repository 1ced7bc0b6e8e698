#pragma once

#include "core/dict/dict_cache.h"
#include "core/net/api_client.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/projects/av_project_management_repositories.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_page.h"
#include "features/projects/desktop_project_management_read_policy.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/table/desktop_data_table.h"

#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtWidgets/QAbstractButton>

#include <memory>

// The page over the local service's project routes of one domain, signed in to that domain.
struct ProjectListPageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectRoutesState> routes;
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
    std::unique_ptr<DesktopProjectListPage> page;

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
        ApiClient *client = fixture.client.get();
        dictionaries = std::make_unique<DictCache>([client](QString path) { return client->get(path); });
        DictCache *cache = dictionaries.get();
        approval.reset(DesktopApprovalDetailController::build(
            TodoApi::of(*client, fixture.scope()), [] { return QStringLiteral("1"); }, true, nullptr,
            [cache](QString type) { return cache->get(type); }));
        const auto now = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); };
        if (av) {
            AvProjectManagementRights rights;
            rights.canDeleteProjects = [] { return true; };
            rights.canDeleteInvoices = [] { return true; };
            adapter = std::make_unique<AvProjectManagementRepositories>(
                rights, *fixture.scope(), *fixture.registry, fixture.client.get());
            controller = std::make_unique<DesktopProjectListController>(adapter->projects(), now);
        } else {
            ApiClient *client = fixture.client.get();
            auto repository = std::make_shared<DesktopProjectListRepository>(
                DesktopProjectListApi(ApiOperations::of(*client)),
                [client](QString path) { return client->get(path); });
            controller = std::make_unique<DesktopProjectListController>(repository, now);
        }
    }

    ~ProjectListPageWorld() { page.reset(); }

    // Every project's approval: started, then waiting at the manager, with one comment.
    static WorkflowSeed projectWorkflowSeed()
    {
        WorkflowSeed seed;
        for (int id = 1; id <= 40; ++id) {
            const std::string businessId = std::to_string(id);
            seed.histories[businessId] = {{"instanceId", "i" + businessId},
                                          {"list",
                                           {{{"id", "n" + businessId + "a"},
                                             {"nodeName", "发起申请"},
                                             {"flowStatus", "pass"},
                                             {"approveName", "张三"},
                                             {"createTime", "2026-03-01 09:00:00"}},
                                            {{"id", "n" + businessId + "b"},
                                             {"nodeName", "项目经理审批"},
                                             {"flowStatus", "waiting"},
                                             {"approveName", "李四,王五"},
                                             {"createTime", "2026-03-02 10:30:00"}}}}};
            seed.comments[businessId] = nlohmann::ordered_json::array({{{"commentId", "c" + businessId},
                                                                        {"content", "请补充合同附件"},
                                                                        {"createBy", "1"},
                                                                        {"createByName", "张三"},
                                                                        {"createTime", "2026-03-02 11:00:00"},
                                                                        {"canRevoke", true}}});
        }
        return seed;
    }
    // How many times the approval section read a project's history.
    std::size_t historyReads(const QString &projectId) const
    {
        return fixture.service.requestCount("GET",
                                            "/workflow/instance/flowHisTaskList/" + projectId.toStdString());
    }

    DesktopProjectListPageInputs inputs(bool mayDelete = true, bool mayEdit = true, bool mayCreate = true)
    {
        DesktopProjectListPageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.readPolicy =
            av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory();
        result.mayDelete = mayDelete;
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
        page = std::make_unique<DesktopProjectListPage>(std::move(pageInputs));
        page->resize(1600, 1000);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }
    bool open() { return open(inputs()); }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading();
        });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->findChild<T *>(name);
    }

    const DesktopTableColumn *column(const QString &key) const
    {
        for (const DesktopTableColumn &candidate : page->table()->columns()) {
            if (candidate.key == key) {
                return &candidate;
            }
        }
        return nullptr;
    }

    DesktopTableRowData row(const QString &id) const
    {
        for (const DesktopTableRowData &candidate : page->table()->rows()) {
            if (candidate.id == id) {
                return candidate;
            }
        }
        return {};
    }

    // The text the table holds for a column (by key) of a row (by id).
    QString cell(const QString &id, const QString &key) const
    {
        const DesktopTableColumn *shown = column(key);
        if (!shown) {
            return QStringLiteral("<no column %1>").arg(key);
        }
        return row(id).cells.value(shown->cellIndex.value_or(-1));
    }

    QStringList columnTitles() const
    {
        QStringList titles;
        for (const DesktopTableColumn &column : page->table()->columns()) {
            titles.append(column.title);
        }
        return titles;
    }

    void tick(const QString &id)
    {
        const DesktopDataTable *table = page->table();
        // A toggle rebuilds the table's rows: walk a copy.
        const QList<DesktopTableRowData> rows = table->rows();
        for (const DesktopTableRowData &row : rows) {
            if (row.id == id && table->selection().onToggle) {
                table->selection().onToggle(row);
            }
        }
    }

    std::vector<ServiceRequest> listRequests() const
    {
        return fixture.service.requests("GET", av ? "/av/project/list" : "/erp/project/list");
    }
};

// Chooses an option of a select filter as the user does, through its menu entry.
inline bool chooseOption(DesktopSelectFilter *select, const QString &value)
{
    for (QWidget *item : select->menu()->items()) {
        auto *entry = qobject_cast<DesktopMenuItemButton *>(item);
        if (entry && entry->property("optionValue").toString() == value) {
            entry->activate();
            return true;
        }
    }
    return false;
}
