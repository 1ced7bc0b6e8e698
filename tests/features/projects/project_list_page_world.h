#pragma once

#include "core/net/api_client.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/desktop_approval_detail_controller.h"
#include "features/projects/av_project_management_repositories.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_page.h"
#include "features/projects/desktop_project_management_read_policy.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/table/desktop_data_table.h"

#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtWidgets/QAbstractButton>

#include <memory>

// An approval detail controller whose loads the test answers: each load is recorded and, unless held,
// ends at once with the scripted history.
class ScriptedApprovalDetail final : public DesktopApprovalDetailController
{
public:
    QList<ApprovalDetailEntry> loads;
    QList<DesktopWorkflowTimelineNode> nodes{{QStringLiteral("发起"), QStringLiteral("张三"),
                                              QStringLiteral("2026-03-01 09:00:00"), QString(),
                                              DesktopWorkflowTimelineNode::Status::Done}};
    std::optional<QString> failure;

    QCoro::Task<void> loadBusinessEntry(ApprovalDetailEntry entry) override
    {
        loads.append(entry);
        m_loaded = !failure;
        notifyListeners();
        co_return;
    }
    bool hasDetail() const override { return m_loaded; }
    QList<DesktopWorkflowTimelineNode> workflowHistory() const override
    {
        return m_loaded ? nodes : QList<DesktopWorkflowTimelineNode>();
    }
    std::optional<QString> error() const override { return failure; }

private:
    bool m_loaded = false;
};

// The page over the local service's project routes of one domain, signed in to that domain.
struct ProjectListPageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectRoutesState> routes;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopProjectListController> controller;
    DesktopWorkspaceContextController context;
    ScriptedApprovalDetail approval;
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
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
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

    DesktopProjectListPageInputs inputs(bool mayDelete = true, bool mayEdit = true, bool mayCreate = true)
    {
        DesktopProjectListPageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.approvalDetail = &approval;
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
        for (const DesktopTableRowData &row : table->rows()) {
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
