/*
 * Sets up a settlement list page over local service routes, with seeded records, for tests to open
 * and drive. The world installs the routes on its service, stacks repository, list controller and
 * approval controller on top, and inputs() hands these to the page as raw pointers. The av flag
 * switches the route prefix, the repository and the read policy together. A test builds the world,
 * adjusts its public fields, calls open() and then uses idle() to wait after later actions.
 */
#pragma once

#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/settlements/av_settlement_list_repository.h"
#include "features/settlements/desktop_project_settlement_list_api.h"
#include "features/settlements/desktop_project_settlement_list_controller.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"
#include "features/settlements/pages/desktop_project_settlement_list_page.h"
#include "settlement_world.h"

#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/list_page_world.h"

#include <QtCore/QDateTime>

// A stored settlement of the list: its project, day, receivable and approval status.
inline nlohmann::ordered_json listedSettlement(long long id, long long projectId, const std::string &project,
                                               const std::string &day, const std::string &receivable,
                                               const std::string &approveStatus)
{
    // The status is derived from the approval status: only not_submitted gives draft, so a
    // rejected record still reads submitted. The settlement id is stored as text while the project
    // id stays a number. The nested braces of the bonus items make an array holding one object.
    return {{"settlementId", std::to_string(id)},
            {"projectId", projectId},
            {"projectNameSnapshot", project},
            {"clientNameSnapshot", "华东建设"},
            {"settlementDate", day + " 00:00:00"},
            {"finalReceivableAmount", receivable},
            {"laborCost", "1000.00"},
            {"materialCost", "500.50"},
            {"otherCost", "0.00"},
            {"allocatedCost", "30.00"},
            {"bonusRate", "0.05"},
            {"bonusItems", nlohmann::ordered_json::array({{{"userName", "张三"}, {"bonusAmount", "88.00"}}})},
            {"status", approveStatus == "not_submitted" ? "draft" : "submitted"},
            {"approveStatus", approveStatus},
            {"remark", id == 7401 ? "首期结算" : ""}};
}

// Nine settlements of 2026 in the four approval states, and one of 2025; deletes of records in approval
// or approved are refused.
inline SettlementRoutesSeed settlementListSeed()
{
    SettlementRoutesSeed seed = settlementTestSeed();
    // Drops the settlements of the base seed but keeps its other data, so the list holds just the
    // ten added below.
    seed.settlements.clear();
    const char *states[] = {"not_submitted", "approving", "approved", "rejected"};
    for (int i = 0; i < 9; ++i) {
        const long long id = 7401 + i;
        // For i = 1 this gives id 7402, project 1002, day 2026-02-15, receivable 5100.00 and
        // approving. At i = 8 the states have wrapped round to not_submitted, with day 2026-09-15
        // and 5800.00. The month is i + 1, so the loop cannot grow past twelve records without
        // making invalid dates.
        seed.settlements.push_back(
            listedSettlement(id, i % 2 == 0 ? 1001 : 1002, i % 2 == 0 ? "滨江改造" : "城西管网",
                             QStringLiteral("2026-%1-15").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString(),
                             std::to_string(5000 + i * 100) + ".00", states[i % 4]));
    }
    // Falls in the calendar year before the world's fixed clock, though less than twelve months
    // back from it.
    seed.settlements.push_back(listedSettlement(7420, 1001, "滨江改造", "2025-12-20", "4000.00", "approved"));
    seed.refusesHeldRecords = true;
    return seed;
}

// The settlement list over the local settlement routes of the domain, with the approval section over
// the workflow routes (7402 waits at "财务审核").
struct SettlementListWorld : ListPageWorldSupport<DesktopProjectSettlementListPage>
{
    // Members are destroyed in reverse order, so the service outlives the repositories and
    // controllers built on it. Keep each member below the ones it uses.
    SettlementWorld service;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::shared_ptr<DesktopProjectSettlementListRepository> repository;
    std::unique_ptr<DesktopProjectSettlementListController> controller;
    std::unique_ptr<DesktopWorkspaceContextController> context;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    // Read when inputs() runs, so a test that wants other columns changes it before open().
    DesktopProjectSettlementColumnPolicy policy{true, true, true};
    int creates = 0;
    QStringList edits;
    // The av adapter's delete right.
    bool mayDeleteOnService = true;

    explicit SettlementListWorld(bool av = false, SettlementRoutesSeed seed = settlementListSeed())
        : service(av, std::move(seed))
    {
        // The waiting approval is tied to its record by id: 7402 is one of the two seeded
        // settlements in state approving.
        installWorkflowRoutes(service.fixture.service,
                              waitingApprovalsSeed({"7402"}, "财务审核", "李四", "请核对"));
        // The settlement reads stay the settlement routes'.
        const std::shared_ptr<SettlementRoutesState> settlements = service.routes;
        const std::string readBase = av ? "/av/project/settlement/" : "/erp/project/settlement/";
        // The handler shares ownership of the route state and copies the prefix, so it does not
        // depend on this constructor's locals. Cutting the prefix turns
        // /erp/project/settlement/list into list.
        service.fixture.service.on("GET", readBase + "*",
                                   [settlements, av, readBase](const ServiceRequest &request) {
                                       return settlements->read(av, request.path.substr(readBase.size()));
                                   });
        // The approval section names its codes with the approval dictionaries.
        TenantSeed tenant;
        tenant.dictionaries.merge(sampleApprovalDictionaries());
        installTenantRoutes(service.fixture.service, tenant);
        dictionaries = listPageDictionaries(service.fixture);
        if (av) {
            AvProjectManagementRights rights;
            // Looks at the field on each call, so a test can withdraw the right after the world is
            // built. The factory branch does not use it.
            rights.canDeleteSettlements = [this] { return mayDeleteOnService; };
            adapter = std::make_unique<AvProjectManagementRepositories>(
                rights, *service.fixture.scope(), *service.fixture.registry, service.fixture.client.get());
            repository = avSettlementListRepository(*adapter);
        } else {
            repository =
                std::make_shared<DesktopProjectSettlementListRepository>(DesktopProjectSettlementListApi(
                    ApiOperations::of(*service.fixture.client, *service.fixture.scope())));
        }
        // A fixed clock keeps the results independent of the day the tests run, and puts the nine
        // records of 2026 in the current year.
        controller = std::make_unique<DesktopProjectSettlementListController>(
            repository, [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
        context = std::make_unique<DesktopWorkspaceContextController>();
        approval.reset(buildListPageApproval(service.fixture, *dictionaries));
    }

    ~SettlementListWorld()
    {
        // The page goes first because it was given raw pointers to the controllers. It belongs to
        // the base class, so without this reset it would outlive the members declared here.
        page.reset();
        approval.reset();
        // Only disposes the controller; the object itself is freed afterwards with the other
        // members.
        controller->dispose();
    }

    DesktopProjectSettlementListPageInputs inputs(bool rights = true)
    {
        DesktopProjectSettlementListPageInputs made;
        made.controller = controller.get();
        made.context = context.get();
        made.approvalDetail = approval.get();
        made.readPolicy = service.av ? &DesktopProjectManagementReadPolicy::av()
                                     : &DesktopProjectManagementReadPolicy::factory();
        made.columnPolicy = policy;
        // Only the av world sets an exporter here, built from the same column policy and
        // repository as the list.
        if (service.av) {
            made.exporter = DesktopProjectSettlementListExport(policy, repository);
        }
        made.mayDelete = rights;
        made.mayExport = rights;
        // Without rights the create and edit callbacks stay unset, besides the two flags being
        // false. With them, the callbacks just count or record the row's id, so a test can check
        // what the page asked for without a form opening.
        if (rights) {
            made.create = [this] { ++creates; };
            made.edit = [this](const DesktopProjectSettlementListRow &row) {
                edits.append(row.settlementId);
            };
        }
        return made;
    }

    // Waits for the list alone; a detail opened later is covered by idle().
    bool open(bool rights = true)
    {
        return showPage(inputs(rights), [this] { return !controller->isLoading(); });
    }

    // False means that the list or a detail was still loading when the wait ran out, so callers
    // should check the result.
    bool idle() const
    {
        return waitUntil([this] { return !controller->isLoading() && !controller->isDetailLoading(); });
    }
};
