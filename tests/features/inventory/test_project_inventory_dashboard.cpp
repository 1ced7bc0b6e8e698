/*
 * Follows the dashboard's data from the search form to the displayed text, with a local HTTP
 * service answering the requests. The search object turns inputs, period and page into a query;
 * the repository sends it, checks the replies and turns their values into text; the controller
 * keeps the latest result, the ledgers of one project and the failure texts. The clock is pinned
 * for the whole class, because the default period depends on the current year. Tests that need a
 * special reply install it before the request goes out.
 */
#include "core/time/app_clock.h"
#include "features/inventory/desktop_project_inventory_dashboard_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_search.h"
#include "features/project_management/av_project_management_repositories.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Bodies are written as raw JSON so that a case can fix the exact type of a value, such as the
// code 200 against the text "200".
OrderedJson dashboardBody(const char *text)
{
    return ServiceBody::parse(text);
}

// The local service's av inventory with the dashboard, read through the project-management area's
// adapter of an av session.
struct DashboardWorld
{
    // Declared first and therefore destroyed last: the adapter is built from this fixture's scope,
    // registry and client.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    std::shared_ptr<AvProjectManagementRepositories> adapter;
    std::shared_ptr<const DesktopProjectInventoryDashboardRepository> repository;

    DashboardWorld()
    {
        routes = installAvInventoryRoutes(fixture.service, sampleInventorySeed());
        // The sign-in comes before the adapter, which is built from the scope the fixture has at
        // that moment. A later sign-in leaves this adapter with the earlier scope.
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        adapter = std::make_shared<AvProjectManagementRepositories>(
            AvProjectManagementRights(), *fixture.scope(), *fixture.registry, fixture.client.get());
        repository = std::make_shared<const DesktopProjectInventoryDashboardRepository>(adapter);
    }

    // Replaces the reply for one path below the dashboard prefix, so path has to begin with a
    // slash, as in "/list" or "/1001/ledgers". The reply stays installed for later requests until
    // it is replaced.
    void reply(const std::string &path, const OrderedJson &body)
    {
        routes->change([&](InventorySeed &seed) {
            seed.replies["GET /av/purchase/inventory/project-dashboard" + path] = body;
        });
    }
};

} // namespace

// The av in/out dashboard: the query the page sends, the repository's reply checks, the controller's
// stale replies and failure texts, and the texts of cells and cards.
class TestProjectInventoryDashboard final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstSearchSendsTheYearAndThePage();
    void inputsApplyOnlyOnASearchWithPageReset();
    void resetGoesBackToTheYear();
    void listAndSummaryAreReadTogether();
    void replyChecks_data();
    void replyChecks();
    void projectFiguresAddUp();
    void ledgersUnderTheQueryAsSent();
    void ledgerChecks_data();
    void ledgerChecks();
    void anOlderLedgerReplyIsIgnored();
    void failuresAreKeptInTheirTextForm();
    void cellsAndCards();
};

void TestProjectInventoryDashboard::initTestCase()
{
    // A day in mid-December shows that the default period runs to the end of the year and not to
    // today.
    AppClock::setSource([] { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); });
}

void TestProjectInventoryDashboard::cleanupTestCase()
{
    // Undoes the pinned clock so that it does not outlast this class.
    AppClock::resetSource();
}

void TestProjectInventoryDashboard::firstSearchSendsTheYearAndThePage()
{
    DesktopProjectInventoryDashboardSearch search;
    // Untouched inputs add no parameters, so the query holds just the period and the page.
    QCOMPARE(joinedQuery(search.search()),
             QStringLiteral("params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
                            "pageNum=1&pageSize=10"));
}

void TestProjectInventoryDashboard::inputsApplyOnlyOnASearchWithPageReset()
{
    DesktopProjectInventoryDashboardSearch search;
    // With modeAll the query carries no beginTime or endTime at all.
    search.setTimeScope(DesktopTimeScope(DesktopTimeScope::modeAll));
    search.setInput(QStringLiteral("projectName"), QStringLiteral("  滨江花园二期主体工程 "));
    // A text of blanks counts as no input and is left out, while the project name above is sent
    // trimmed.
    search.setInput(QStringLiteral("clientName"), QStringLiteral("   "));
    QCOMPARE(joinedQuery(search.search()),
             QStringLiteral("projectName=滨江花园二期主体工程&pageNum=1&pageSize=10"));
    // "出库" is only kept; the next search sends it.
    search.setOperationType(QStringLiteral("outbound"));
    search.setInput(QStringLiteral("materialName"), QStringLiteral("钢"));
    // Changing the page reuses the filters of the last search: the material and the operation type
    // set above are still missing from the query.
    QCOMPARE(joinedQuery(search.changePage(2, 20)),
             QStringLiteral("projectName=滨江花园二期主体工程&pageNum=2&pageSize=20"));
    // Passing false repeats the applied query with its page, here page 2 of size 20, and again
    // leaves the pending inputs out.
    QCOMPARE(joinedQuery(search.search(false)),
             QStringLiteral("projectName=滨江花园二期主体工程&pageNum=2&pageSize=20"));
    // A plain search takes over the pending inputs and returns to page 1, because page 2 belonged
    // to the old filters. The page size of 20 is kept.
    QCOMPARE(
        joinedQuery(search.search()),
        QStringLiteral(
            "projectName=滨江花园二期主体工程&materialName=钢&operationType=outbound&pageNum=1&pageSize=20"));
}

void TestProjectInventoryDashboard::resetGoesBackToTheYear()
{
    DesktopProjectInventoryDashboardSearch search;
    search.setTimeScope(DesktopTimeScope(DesktopTimeScope::modeAll));
    search.setInput(QStringLiteral("projectManagerName"), QStringLiteral("经理"));
    search.setOperationType(QStringLiteral("inbound"));
    search.changePage(3, 50);
    // The page size of 50 is the one setting that survives the reset; the page goes from 3 to 1
    // and the period back to the year.
    QCOMPARE(joinedQuery(search.reset()),
             QStringLiteral("params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
                            "pageNum=1&pageSize=50"));
    // The form values themselves must be emptied too, or the next search would bring the old
    // filters back.
    QCOMPARE(search.input(QStringLiteral("projectManagerName")), QString());
    QCOMPARE(search.operationType(), QString());
}

void TestProjectInventoryDashboard::listAndSummaryAreReadTogether()
{
    DashboardWorld world;
    // Holding the list back for 1.5 seconds leaves time to see the summary request while the load
    // is pending.
    world.fixture.service.fault("GET", "/av/purchase/inventory/project-dashboard/list", Fault::delay(1500));
    // A QCoro task starts running when it is called, so the requests go out without the task being
    // awaited first.
    auto load = world.repository->load({{QStringLiteral("pageNum"), QStringLiteral("1")}});
    // The summary is asked while the list is still on its way.
    QVERIFY(waitUntil([&world] {
        return world.fixture.service.requestCount("GET",
                                                  "/av/purchase/inventory/project-dashboard/summary") == 1;
    }));
    QVERIFY(!load.isReady());
    const auto outcome = awaitOutcome(std::move(load));
    QVERIFY(outcome.value);
    // The summary gets the same query as the list, paging included.
    QCOMPARE(world.fixture.service.requests("GET", "/av/purchase/inventory/project-dashboard/summary")
                 .back()
                 .query,
             (ServiceFields{{"pageNum", "1"}}));
}

// The outcome column is either "rows of total" for an accepted pair of replies or the kind of
// failure followed by its message. Each case pairs a list with a summary, and both have to pass
// for the load to succeed.
void TestProjectInventoryDashboard::replyChecks_data()
{
    QTest::addColumn<OrderedJson>("list");
    QTest::addColumn<OrderedJson>("summary");
    QTest::addColumn<QString>("outcome");
    const OrderedJson good = dashboardBody(R"({"code":200,"data":{"projectCount":2}})");
    // Shows what is tolerated: a code of 0, a total sent as text, and project ids as number or
    // text. Two rows with a total of 5 are simply one page of a longer list.
    const OrderedJson twoRows = dashboardBody(
        R"({"code":0,"total":"5","rows":[{"projectId":1001,"ledgerCount":3},{"projectId":"1002","netAmount":null}]})");
    QTest::newRow("two projects of five") << twoRows << good << "2 of 5";
    // The text "200" does not count as success. Without a message in the reply, the general
    // failure text is used.
    QTest::newRow("the list's code as a text")
        << dashboardBody(R"({"code":"200","total":0,"rows":[]})") << good << "api: 加载出入库看板失败";
    QTest::newRow("the code as a text with a message")
        << dashboardBody(R"({"code":"200","msg":"看板维护中","total":0,"rows":[]})") << good
        << "api: 看板维护中";
    // A blank message is treated like a missing one, so the general text appears instead of an
    // empty error.
    QTest::newRow("a blank message") << twoRows << dashboardBody(R"({"code":500,"msg":" "})")
                                     << "api: 加载出入库看板失败";
    QTest::newRow("the summary refused")
        << twoRows << dashboardBody(R"({"code":500,"msg":"汇总失败"})") << "api: 汇总失败";
    // A total may exceed the rows on the page but not fall below them: 12 rows cannot belong to a
    // list of 10.
    QTest::newRow("12 rows and a total of 10")
        << dashboardBody(R"({"code":200,"total":10,"rows":[{"projectId":1},{"projectId":2},{"projectId":3},)"
                         R"({"projectId":4},{"projectId":5},{"projectId":6},{"projectId":7},{"projectId":8},)"
                         R"({"projectId":9},{"projectId":10},{"projectId":11},{"projectId":12}]})")
        << good << "format: 出入库看板列表格式异常";
    QTest::newRow("no total") << dashboardBody(R"({"code":200,"rows":[]})") << good
                              << "format: 出入库看板列表格式异常";
    QTest::newRow("rows no list") << dashboardBody(R"({"code":200,"total":0,"rows":{}})") << good
                                  << "format: 出入库看板列表格式异常";
    QTest::newRow("a row without projectId")
        << dashboardBody(R"({"code":200,"total":1,"rows":[{"projectNameSnapshot":"滨江花园二期主体工程"}]})")
        << good << "format: 出入库看板缺少记录身份";
    QTest::newRow("a row no object") << dashboardBody(R"({"code":200,"total":1,"rows":[1001]})") << good
                                     << "format: 出入库看板响应格式异常";
    // Ids are compared in their text form, so the number 1001 and the text "1001" are the same
    // project.
    QTest::newRow("a project twice")
        << dashboardBody(R"({"code":200,"total":2,"rows":[{"projectId":1001},{"projectId":"1001"}]})") << good
        << "format: 出入库看板项目身份重复";
    QTest::newRow("summary data no object")
        << twoRows << dashboardBody(R"({"code":200,"data":[]})") << "format: 出入库看板响应格式异常";
}

void TestProjectInventoryDashboard::replyChecks()
{
    QFETCH(OrderedJson, list);
    QFETCH(OrderedJson, summary);
    DashboardWorld world;
    world.reply("/list", list);
    world.reply("/summary", summary);
    const auto outcome = awaitOutcome(world.repository->load({}));
    QTEST(outcome.value ? QStringLiteral("%1 of %2").arg(outcome.value->rows.size()).arg(outcome.value->total)
                        : failureOf(outcome.error),
          "outcome");
    // Only the accepted case gets here, and the values expected are those of its two rows.
    if (outcome.value) {
        QCOMPARE(outcome.value->rows.front().value(QStringLiteral("ledgerCount")), QStringLiteral("3"));
        QCOMPARE(outcome.value->rows.back().value(QStringLiteral("netAmount")), QString());
        // value() gives an empty text for an absent key as well, so this check is what shows that
        // a null keeps its key.
        QVERIFY(outcome.value->rows.back().contains(QStringLiteral("netAmount")));
    }
}

void TestProjectInventoryDashboard::projectFiguresAddUp()
{
    DashboardWorld world;
    // The page size of 50 is meant to hold all seeded projects on one page; the sums below match
    // the summary only if no project is left on another page.
    const auto outcome =
        awaitOutcome(world.repository->load({{QStringLiteral("pageNum"), QStringLiteral("1")},
                                             {QStringLiteral("pageSize"), QStringLiteral("50")}}));
    QVERIFY(outcome.value);
    const DesktopProjectInventoryDashboardResult &result = *outcome.value;
    QCOMPARE(result.total, qint64(result.rows.size()));
    QCOMPARE(result.summary.value(QStringLiteral("projectCount")), QString::number(result.rows.size()));
    Decimal outbound;
    Decimal inbound;
    for (const DesktopProjectInventoryDashboardRow &row : result.rows) {
        outbound += Decimal::fromText(row.value(QStringLiteral("outboundAmount")));
        inbound += Decimal::fromText(row.value(QStringLiteral("inboundAmount")));
        // The net amount is outbound minus inbound, so it turns negative when more came in than
        // went out.
        QCOMPARE(Decimal::fromText(row.value(QStringLiteral("netAmount"))),
                 Decimal::fromText(row.value(QStringLiteral("outboundAmount"))) -
                     Decimal::fromText(row.value(QStringLiteral("inboundAmount"))));
    }
    QCOMPARE(Decimal::fromText(result.summary.value(QStringLiteral("outboundAmount"))), outbound);
    QCOMPARE(Decimal::fromText(result.summary.value(QStringLiteral("inboundAmount"))), inbound);
}

// Opening a project's ledgers reuses the query of the last load, so the detail rows follow the
// same filter as the project's figures.
void TestProjectInventoryDashboard::ledgersUnderTheQueryAsSent()
{
    DashboardWorld world;
    DesktopProjectInventoryDashboardController controller(world.repository);
    DesktopProjectInventoryDashboardSearch search;
    search.setOperationType(QStringLiteral("outbound"));
    awaitOutcome(controller.load(search.search()));
    QVERIFY(controller.result());
    QVERIFY(!controller.result()->rows.isEmpty());
    const QString projectId = controller.result()->rows.front().value(QStringLiteral("projectId"));
    const qint64 count = controller.result()->rows.front().value(QStringLiteral("ledgerCount")).toLongLong();
    awaitOutcome(controller.loadLedgers(projectId));
    // The project's ledgerCount was computed under the outbound filter, so it equals the number of
    // detail rows only if the ledger request carries that filter too.
    QCOMPARE(qint64(controller.ledgers().size()), count);
    for (const DesktopProjectInventoryDashboardRow &row : controller.ledgers()) {
        QCOMPARE(row.value(QStringLiteral("operationType")), QStringLiteral("outbound"));
    }
    const std::vector<ServiceRequest> sent = world.fixture.service.requests(
        "GET", "/av/purchase/inventory/project-dashboard/" + projectId.toStdString() + "/ledgers");
    // The paging parameters travel along with the filters, because the query is passed on
    // unchanged.
    QCOMPARE(joinedQuery(sent.back().query), joinedQuery(controller.query()));
    QVERIFY(joinedQuery(sent.back().query).endsWith(QStringLiteral("pageNum=1&pageSize=10")));
}

void TestProjectInventoryDashboard::ledgerChecks_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    // The null JSON marks a case in which no request may go out; ledgerChecks installs no reply
    // for it and expects a request count of 0.
    QTest::newRow("an id with a letter is never sent") << "10a1" << OrderedJson() << "argument: 项目身份无效";
    QTest::newRow("data no list") << "1001" << dashboardBody(R"({"code":200,"data":{}})")
                                  << "format: 出入库明细格式异常";
    QTest::newRow("a row without ledgerId")
        << "1001" << dashboardBody(R"({"code":200,"data":[{"quantity":1}]})")
        << "format: 出入库看板缺少记录身份";
    // The code may arrive as a floating-point number; the refusal still carries the reply's own
    // message.
    QTest::newRow("refused") << "1001" << dashboardBody(R"({"code":401.0,"msg":"明细不可用"})")
                             << "api: 明细不可用";
    // Values become text as they are: 7 gives "7", -2.5 gives "-2.5" and the null unit gives an
    // empty text, which leaves the blank at the end of the expected outcome.
    QTest::newRow("rows as texts")
        << "1001" << dashboardBody(R"({"code":200,"data":[{"ledgerId":7,"quantity":-2.5,"unitName":null}]})")
        << "7 -2.5 ";
}

void TestProjectInventoryDashboard::ledgerChecks()
{
    QFETCH(QString, projectId);
    QFETCH(OrderedJson, reply);
    DashboardWorld world;
    if (!reply.is_null()) {
        world.reply("/" + projectId.toStdString() + "/ledgers", reply);
    }
    const auto outcome = awaitOutcome(world.repository->ledgers(projectId, {}));
    QString text = failureOf(outcome.error);
    if (outcome.value) {
        const DesktopProjectInventoryDashboardRow &row = outcome.value->front();
        text = row.value(QStringLiteral("ledgerId")) + QLatin1Char(' ') +
               row.value(QStringLiteral("quantity")) + QLatin1Char(' ') +
               row.value(QStringLiteral("unitName"));
    }
    QTEST(text, "outcome");
    // This counts requests to any path, so building the world, sign-in included, must not send
    // one.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(reply.is_null() ? 0 : 1));
}

// Starts a slow ledger request and overtakes it with a new load. The late rows belong to the
// previous dashboard and must not appear under the new one.
void TestProjectInventoryDashboard::anOlderLedgerReplyIsIgnored()
{
    DashboardWorld world;
    DesktopProjectInventoryDashboardController controller(world.repository);
    DesktopProjectInventoryDashboardSearch search;
    awaitOutcome(controller.load(search.search()));
    const QString projectId = controller.result()->rows.front().value(QStringLiteral("projectId"));
    world.fixture.service.fault(
        "GET", "/av/purchase/inventory/project-dashboard/" + projectId.toStdString() + "/ledgers",
        Fault::delay(300));
    // A project detail opened, then a new dashboard load before its rows arrive.
    auto ledgers = controller.loadLedgers(projectId);
    QVERIFY(controller.isLoadingLedgers());
    auto reload = controller.load(search.search(false));
    // The new load ends the ledger loading state at once, without waiting for the delayed reply.
    QVERIFY(!controller.isLoadingLedgers());
    // Both tasks are awaited before the state is checked, so the old reply has had its chance to
    // overwrite something.
    awaitOutcome(std::move(ledgers));
    awaitOutcome(std::move(reload));
    QVERIFY(controller.ledgers().isEmpty());
    QVERIFY(!controller.isLoadingLedgers());
    QVERIFY(controller.result());

    // Dispose makes every reply stale.
    auto late = controller.load(search.search(false));
    controller.dispose();
    awaitOutcome(std::move(late));
    QVERIFY(!controller.result());
    // The dropped reply does not touch the loading flag either, so it stays as the load had set
    // it.
    QVERIFY(controller.isLoading());
}

void TestProjectInventoryDashboard::failuresAreKeptInTheirTextForm()
{
    DashboardWorld world;
    DesktopProjectInventoryDashboardController controller(world.repository);
    world.reply("/list", dashboardBody(R"({"code":500,"msg":"看板维护中"})"));
    awaitOutcome(controller.load({}));
    // The 500 comes from the reply's body and is reported as code, while statusCode stays null.
    QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral(
                                     "ApiException: 看板维护中 (statusCode: null, code: 500)")));
    QVERIFY(!controller.result());
    QVERIFY(!controller.isLoading());

    // Ledger failures are kept apart from those of the dashboard: this one goes to ledgersError(),
    // not to error().
    awaitOutcome(controller.loadLedgers(QStringLiteral("x")));
    QCOMPARE(controller.ledgersError(),
             std::optional<QString>(QStringLiteral("Invalid argument(s): 项目身份无效")));

    // A new sign-in: the project-management adapter refuses with its own text.
    QVERIFY(
        world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    awaitOutcome(controller.load({}));
    // The refusing "/list" reply is still installed, so getting this text instead shows that the
    // adapter's check of the session decides the outcome.
    QCOMPARE(controller.error(),
             std::optional<QString>(QStringLiteral("Bad state: 登录状态已变化，请重新进入项目管理")));
}

void TestProjectInventoryDashboard::cellsAndCards()
{
    using namespace DesktopProjectInventoryDashboardTexts;
    // Empty values have two placeholders: a plain hyphen for the operation type and a long dash
    // for the unit.
    const DesktopProjectInventoryDashboardRow row{{QStringLiteral("operationType"), QString()},
                                                  {QStringLiteral("unitName"), QString()},
                                                  {QStringLiteral("quantity"), QStringLiteral("-2.5")}};
    QCOMPARE(cell(row, QStringLiteral("operationType")), QStringLiteral("-"));
    QCOMPARE(cell(row, QStringLiteral("unitName")), QStringLiteral("—"));
    QCOMPARE(cell(row, QStringLiteral("quantity")), QStringLiteral("-2.5"));
    QCOMPARE(cell({{QStringLiteral("operationType"), QStringLiteral("outbound")}},
                  QStringLiteral("operationType")),
             QStringLiteral("出库"));
    // An operation type without a known label is shown trimmed but otherwise unchanged, so an
    // unfamiliar value stays visible.
    QCOMPARE(cell({{QStringLiteral("operationType"), QStringLiteral(" transfer ")}},
                  QStringLiteral("operationType")),
             QStringLiteral("transfer"));
    // A card shows the same dash when there is no result yet and when the summary lacks the key,
    // as with netAmount below.
    QCOMPARE(card(std::nullopt, QStringLiteral("projectCount")), QStringLiteral("—"));
    DesktopProjectInventoryDashboardResult result;
    result.summary.insert(QStringLiteral("projectCount"), QStringLiteral("4"));
    QCOMPARE(card(result, QStringLiteral("projectCount")), QStringLiteral("4"));
    QCOMPARE(card(result, QStringLiteral("netAmount")), QStringLiteral("—"));
    QCOMPARE(ledgerTitle({{QStringLiteral("projectNameSnapshot"), QStringLiteral("滨江花园二期主体工程")}}),
             QStringLiteral("滨江花园二期主体工程 - 出入库明细"));
    QCOMPARE(projectColumns().size(), 11);
    QCOMPARE(projectColumns().last().width, 180);
    QCOMPARE(ledgerColumns().size(), 7);
    QCOMPARE(ledgerColumns().first().width, 140);
    QCOMPARE(cards().size(), 4);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
APP_TEST_MAIN(TestProjectInventoryDashboard)
#include "test_project_inventory_dashboard.moc"
