/*
 * Runs the personal performance page and its controller against a local service filled with a
 * fixed set of bonuses and approvals. The constructor installs the routes, signs in, and then
 * builds the dictionaries, the approval detail and the controller, in that order, since the later
 * ones use the earlier. show() opens the page with inputs() and waits until the loads have ended,
 * after which reads() tells which queries reached the service. The page gets plain pointers to
 * objects the world owns, so it has to go before them.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/finance_reports/desktop_personal_performance_controller.h"
#include "features/finance_reports/pages/desktop_personal_performance_page.h"

#include "service/finance_detail_routes.h"
#include "service/sample_names.h"
#include "service/tenant_routes.h"
#include "support/list_page_world.h"
#include "support/test_support.h"

#include <QtCore/QDate>

#include <memory>

// The personal performance report over the local service's finance detail routes, signed in to the
// factory domain as user "1", with the shared approval detail over the workflow routes: 23 bonuses
// of user "1" in 2026 (ids 950001 to 950023, two projects, every third paid by its payment
// application 880001 onwards), two of user "2" and one of user "1" in 2025.
struct PersonalPerformanceWorld : ListPageWorldSupport<DesktopPersonalPerformancePage>
{
    using Json = nlohmann::ordered_json;

    // Declared ahead of the objects built on its service and client, so it is destroyed after
    // them.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<FinanceDetailRouteState> routes;
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    DesktopWorkspaceContextController context;
    // Read by the controller through a callback, so a change here is seen the next time the
    // controller asks, without making a new controller.
    QString userId = QStringLiteral("1");
    std::unique_ptr<DesktopPersonalPerformanceController> controller;
    // Goes up by one with each call of loadProfile, so a test can tell whether the page asked for
    // the profile and how often.
    int profileLoads = 0;
    // What the profile load makes the user id.
    QString userIdAfterProfile = QStringLiteral("1");

    // The seed is moved into the finance routes; a test with other data passes its own, usually
    // starting from sample().
    explicit PersonalPerformanceWorld(FinanceDetailRoutesSeed seed = sample())
    {
        workflow = installWorkflowRoutes(fixture.service, approvalsSeed());
        routes = installFinanceDetailRoutes(fixture.service, std::move(seed));
        installTenantRoutes(fixture.service, TenantSeed());
        fixture.signIn();
        dictionaries = listPageDictionaries(fixture);
        // The approval detail takes the dictionaries by reference, so they are made first and,
        // being declared first, are destroyed later.
        approval.reset(buildListPageApproval(fixture, *dictionaries));
        // The clock is fixed at 2026-12-19 10:00, one day after the newest sample bonus, so a
        // range based on the current year stays in 2026 whatever day the test runs.
        controller = std::make_unique<DesktopPersonalPerformanceController>(
            repository(), [this] { return userId; },
            [] { return QDateTime(QDate(2026, 12, 19), QTime(10, 0)); });
    }

    // The page belongs to the base class, whose members are destroyed after this class's own.
    // Without the reset it would outlive the controller, context and approval detail it points to.
    ~PersonalPerformanceWorld() { page.reset(); }

    // Makes a new repository on each call, reading through the fixture's client.
    std::shared_ptr<DesktopPersonalPerformanceRepository> repository() const
    {
        return std::make_shared<DesktopPersonalPerformanceRepository>(
            DesktopPersonalPerformanceApi(ApiOperations::of(*fixture.client).rawGet));
    }

    // Builds bonus number index, counted from 0, with its variations chosen by the index alone.
    // Number 3, for example, has id 950004, project 1002, the date 2026-11-09T08:00:00, the amount
    // "130.25" and the payment application 880004.
    static Json bonus(int index)
    {
        const std::string id = std::to_string(950001 + index);
        // Steps back 13 days per bonus, so a higher index is an older one. Index 22 lies 286 days
        // before 2026-12-18, on 2026-03-07, which keeps the whole set of 23 inside 2026.
        const QDate day = QDate(2026, 12, 18).addDays(-13 * index);
        // Indexes 0, 3, 6 and so on to 21 are paid, eight of the 23. approvalsSeed() steps by the
        // same 3, so both have to change together.
        const bool paid = index % 3 == 0;
        const auto project = static_cast<std::size_t>(index % 2);
        return {
            {"bonusItemId", id},
            {"userId", "1"},
            {"projectId", index % 2 == 0 ? "1001" : "1002"},
            {"projectNameSnapshot", index == 4 ? Json("") : Json(SampleNames::projectName(false, project))},
            {"projectName", "立项名称"},
            {"clientNameSnapshot", SampleNames::clientName(false, project)},
            {"clientPrincipalSnapshot",
             index == 5 ? Json(nullptr) : Json(SampleNames::clientPrincipal(false, project))},
            {"projectManagerNameSnapshot", SampleNames::managerName(false, project)},
            {"settlementDate", day.toString(Qt::ISODate).toStdString() + (index % 2 ? "T08:00:00" : "")},
            {"bonusAmount", index == 7   ? Json(1200.5)
                            : index == 1 ? Json("110.125")
                                         : Json(std::to_string(100 + index * 10) + ".25")},
            {"remark", index == 0 ? Json("年终奖励") : Json(nullptr)},
            {"paymentStatus", paid ? "paid" : "unpaid"},
            {"paymentApplyId", paid ? Json(std::to_string(880001 + index)) : Json("")}};
    }

    // The rows that do not belong to user "1" in 2026 are copies of regular ones with only the id,
    // user or date changed, so a filter that lets one through shows it as an extra id.
    static FinanceDetailRoutesSeed sample()
    {
        FinanceDetailRoutesSeed seed;
        std::vector<Json> &bonuses = seed.factory.bonusItems;
        for (int index = 0; index < 23; ++index) {
            bonuses.push_back(bonus(index));
        }
        // Keeps the date of bonus 0, 2026-12-18, so only the user sets these two apart from the
        // 2026 rows of user "1".
        Json other = bonus(0);
        other["bonusItemId"] = "950100";
        other["userId"] = "2";
        bonuses.push_back(other);
        other["bonusItemId"] = "950101";
        bonuses.push_back(other);
        // Still a bonus of user "1"; only its date in 2025 keeps it out of a 2026 range.
        Json earlier = bonus(1);
        earlier["bonusItemId"] = "950200";
        earlier["settlementDate"] = "2025-06-30";
        bonuses.push_back(earlier);
        // The av side holds a single bonus, so a read that went to the wrong domain shows at once
        // by its row count.
        seed.av.bonusItems = {bonus(0)};
        // Three shapes of a project option: text id with projectName, numeric id with label, and
        // an option whose name is empty.
        seed.factory.projects = {{{"projectId", "1001"}, {"projectName", "滨江花园二期主体工程"}},
                                 {{"id", 1002}, {"label", "临港物流仓库钢结构"}},
                                 {{"projectId", "1003"}, {"projectName", ""}}};
        seed.av.projects = seed.factory.projects;
        return seed;
    }

    // The paid bonuses' payment applications wait at finance, with one comment each; the service
    // also resolves the approval of the unpaid 950002 by the bonus's own id.
    static WorkflowSeed approvalsSeed()
    {
        std::vector<std::string> ids;
        // Gives 880001, 880004 and so on to 880022, the paymentApplyId values that bonus() puts on
        // the paid rows.
        for (int index = 0; index < 23; index += 3) {
            ids.push_back(std::to_string(880001 + index));
        }
        ids.push_back("950002");
        WorkflowSeed seed = waitingApprovalsSeed(ids, "财务审批", "李四", "请核对绩效金额");
        for (const std::string &id : ids) {
            // The detail record is stored under its request path, so it is found only if the page
            // asks with the same id. The record repeats the id in paymentApplyId and billNo, which
            // tells a test whose detail was opened.
            seed.records["/erp/finance/batch-payment/" + id] = {{"paymentApplyId", id},
                                                                {"billNo", "PL2026-" + id},
                                                                {"businessType", "performance"},
                                                                {"businessName", "2026年项目绩效"},
                                                                {"payeeNames", "演示管理员"},
                                                                {"totalAmount", "100.25"},
                                                                {"itemCount", 1},
                                                                {"approveStatus", "approving"},
                                                                {"createTime", "2026-12-01 09:00:00"}};
        }
        return seed;
    }

    // Hands out plain pointers without passing ownership; they hold as long as the world does.
    DesktopPersonalPerformancePageInputs inputs(bool mayExport = true)
    {
        DesktopPersonalPerformancePageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.approvalDetail = approval.get();
        result.mayExport = mayExport;
        // Not a coroutine itself: it changes the user id during the call and then returns a
        // finished task, so its capture is not needed once the call is over.
        result.loadProfile = [this] {
            ++profileLoads;
            userId = userIdAfterProfile;
            return loaded();
        };
        return result;
    }

    // Has nothing to await, so the task is complete as soon as it is made and the profile counts
    // as loaded at once.
    static QCoro::Task<void> loaded() { co_return; }

    // Waits for the list, the summary, the project options and the approval detail together, since
    // they load separately and one may end while another still runs. False means the wait ran out.
    bool idle() const
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isSummaryLoading() &&
                   !controller->isProjectsLoading() && !approval->isLoading();
        });
    }

    // Waits first for the list only, as part of showing the page, then for the other loads; if the
    // page does not show, idle() is not tried.
    bool show(bool mayExport = true)
    {
        return showPage(inputs(mayExport), [this] { return !controller->isLoading(); }) && idle();
    }

    // The queries of the list or summary reads received, oldest first, each "name=value" joined by "&"
    // as decoded.
    QStringList reads(const std::string &route = "performance/list") const
    {
        // Keeps the parameters in the order received, so a comparison with the result also checks
        // their order.
        QStringList reads;
        for (const auto &query : routes->queries(route)) {
            QStringList parts;
            for (const auto &[name, value] : query) {
                parts.append(QString::fromStdString(name + "=" + value));
            }
            reads.append(parts.join('&'));
        }
        return reads;
    }
    QStringList listReads() const { return reads(); }
};
