/*
 * Puts the labour report list page in front of a local HTTP service with canned reports, ready for
 * a test to drive. The seed feeds the labour routes, a signed-in client reads them through api,
 * repository and controller, and the page gets raw pointers to these objects through its inputs. A
 * test builds the world, calls open, acts on the page, waits with idle and reads back what the
 * create and edit callbacks recorded. The controllers have to outlive the page, which the
 * destructor sees to.
 */
#pragma once

#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_api.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_repository.h"
#include "features/labor/pages/desktop_labor_accounting_list_page.h"
#include "labor_report_seed.h"
#include "support/list_page_world.h"

#include <QtCore/QDateTime>

// Stored reports of 2026 over the small store's projects: 42 returned, then 43 to 50 in the four approval
// states of the factory domain, each with one line.
inline LaborReportRoutesSeed laborListPageSeed()
{
    using OrderedJson = nlohmann::ordered_json;
    // Starts from the small store, so report 42, the projects and the dictionaries are already
    // there and the loop only appends.
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    const char *states[] = {"not_submitted", "approving", "approved", "rejected"};
    const char *scenes[] = {"worker_clock", "team_report"};
    for (int i = 0; i < 8; ++i) {
        // Even i takes project 1001, odd i project 1002. For i = 3 this gives report 46: project
        // 1002, 2026-11-13, team_report, submitted and rejected.
        const int id = 43 + i;
        const bool first = i % 2 == 0;
        // Only 43 has a remark, and only 44 has the work type painter, a code the small store's
        // dictionary lacks. The drafts are 43 and 47, the two with not_submitted.
        seed.reports.push_back(laborReportWithFigures(
            {{"reportId", id},
             {"billNo", "BG-" + std::to_string(id)},
             {"projectId", first ? 1001 : 1002},
             {"projectNameSnapshot", first ? "华东展厅" : "西区仓库"},
             {"clientNameSnapshot", first ? "上海浦江置业有限公司" : "上海临港物流发展有限公司"},
             {"clientPrincipalSnapshot", first ? "黄志明" : "陈国良"},
             {"projectManagerNameSnapshot", first ? "刘志军" : "孙永辉"},
             {"reportDate",
              QStringLiteral("2026-11-%1 00:00:00").arg(10 + i, 2, 10, QLatin1Char('0')).toStdString()},
             {"sceneType", scenes[i % 2]},
             {"remark", i == 0 ? "夜间抢工" : ""},
             {"status", i % 4 == 0 ? "draft" : "submitted"},
             {"approveStatus", states[i % 4]},
             {"items", OrderedJson::array({{{"itemId", 100 + i},
                                            {"userName", "工人 " + std::to_string(i)},
                                            {"workType", i == 1 ? "painter" : "welder"},
                                            {"employmentType", "daily"},
                                            {"skillLevel", "junior"},
                                            {"normalShiftCount", "2.00"},
                                            {"normalUnitPrice", "200.00"},
                                            {"overtimeHours", "3.00"},
                                            {"overtimeShiftCount", 0.5},
                                            {"overtimeUnitPrice", 200.0}}})}}));
    }
    return seed;
}

// The labour accounting list page over the factory routes of the local service, with the approval
// section over the workflow routes (43 waits at "财务审核") and the labour form controller for the
// options and projects.
struct LaborListPageWorld : ListPageWorldSupport<DesktopLaborAccountingListPage>
{
    // Members are destroyed in reverse order, so the controllers go before the dictionaries and
    // the fixture they were built on.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborReportRouteState> routes;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopLaborAccountingListController> controller;
    std::unique_ptr<DesktopLaborAccountingController> form;
    std::unique_ptr<DesktopWorkspaceContextController> context;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    // Raised by the create callback; edits collects the report ids given to the edit callback, in
    // call order.
    int creates = 0;
    QStringList edits;

    explicit LaborListPageWorld(LaborReportRoutesSeed seed = laborListPageSeed())
    {
        // The workflow routes are seeded apart from the labour routes: 43 and 44 wait here
        // whatever approval state the labour seed gives them.
        installWorkflowRoutes(fixture.service,
                              waitingApprovalsSeed({"43", "44"}, "财务审核", "李四", "请核对工时"));
        routes = installLaborReportRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        dictionaries = listPageDictionaries(fixture);
        // Scope and client are dereferenced here, so the sign-in has to come first.
        auto repository = std::make_shared<DesktopLaborAccountingListRepository>(
            DesktopLaborAccountingListApi(ApiOperations::of(*fixture.client, *fixture.scope())));
        // The clock stands still at 2026-12-14, after the newest report of the default seed (42,
        // of 2026-12-02), so results do not depend on the day the test runs.
        controller = std::make_unique<DesktopLaborAccountingListController>(
            repository, [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
        form = std::make_unique<DesktopLaborAccountingController>(
            new LaborAccountingController(std::make_shared<LaborRepository>(*fixture.client)));
        context = std::make_unique<DesktopWorkspaceContextController>();
        approval.reset(buildListPageApproval(fixture, *dictionaries));
    }

    ~LaborListPageWorld()
    {
        // The page belongs to the base, whose members outlive this struct's own, so it is dropped
        // by hand while the controllers it points to still exist.
        page.reset();
        approval.reset();
        controller->dispose();
    }

    // The world keeps ownership of what the pointers name. Without rights, delete and export are
    // off and the create and edit callbacks stay at their defaults.
    DesktopLaborAccountingListPageInputs inputs(bool rights = true)
    {
        DesktopLaborAccountingListPageInputs made;
        made.controller = controller.get();
        made.context = context.get();
        made.laborForm = form.get();
        made.approvalDetail = approval.get();
        made.mayDelete = rights;
        made.mayExport = rights;
        if (rights) {
            made.create = [this] { ++creates; };
            made.edit = [this](const DesktopLaborAccountingListRow &row) { edits.append(row.reportId); };
        }
        return made;
    }

    bool open(bool rights = true)
    {
        return showPage(inputs(rights), [this] { return settled(); });
    }

    bool settled() const
    {
        // Idle flags alone do not count as settled: the page's options revision must also have
        // risen above zero. Needs a page.
        return !controller->isLoading() && !controller->isDetailLoading() &&
               page->state().optionsRevision > 0;
    }
    bool idle() const
    {
        // For waits after open: leaves the options revision out and does not touch the page.
        return waitUntil([this] { return !controller->isLoading() && !controller->isDetailLoading(); });
    }
};
