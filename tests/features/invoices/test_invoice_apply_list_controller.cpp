/*
 * Checks the invoice application list controller: paging, sorting, totals, deletes, detail, issuer
 * options and disposal. Each test builds its own world, so no state passes between tests.
 * ServiceWorld sends real client requests to a local service and reads back the query fields it
 * received. FakeWorld records requests and leaves those without a queued answer pending, so a test
 * can inspect the controller midway and choose the order of replies. Calls on the controller
 * return tasks that awaitOutcome() runs to a result; a pending reply must be set before awaiting
 * the task that depends on it.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/project_management/av_project_management_repositories.h"

#include "features/invoices/av_invoice_apply_list_repository.h"
#include "invoice_apply_list_fixture.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/fake_list_requests.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;
namespace Fixture = InvoiceApplyListFixture;

const QString listPath = QStringLiteral("/erp/finance/invoice/list");
const QString summaryPath = QStringLiteral("/erp/finance/invoice/summary");
const QString issuersPath = QStringLiteral("/erp/selector/invoiceIssuers");

// Joins the ids in row order, so a comparison checks the order of the rows as well as their
// presence. An empty list gives an empty string.
QString idsOf(const QList<DesktopInvoiceApplyListRow> &rows)
{
    QStringList ids;
    for (const DesktopInvoiceApplyListRow &row : rows) {
        ids.append(row.invoiceApplyId);
    }
    return ids.join(QLatin1Char(','));
}

// Flattens each total to id:name:amount, joined by semicolons, so one string comparison covers
// order, names and amounts together.
QString issuerCardsOf(const QList<DesktopInvoiceIssuerTotal> &totals)
{
    QStringList cards;
    for (const DesktopInvoiceIssuerTotal &total : totals) {
        cards.append(total.invoiceIssuerId + QLatin1Char(':') + total.invoiceIssuerName + QLatin1Char(':') +
                     total.invoiceAmount);
    }
    return cards.join(QLatin1Char(';'));
}

// The total is passed apart from the ids and need not match their count;
// deleteLowersTheTotalBeforeTheReload() uses two ids with a total of 1.
Json pageOf(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"invoiceApplyId", id.toStdString()}, {"invoiceAmount", "1.00"}});
    }
    return {{"code", 200}, {"rows", rows}, {"total", total}};
}

// One entry of the invoiceIssuerSummaries array in a summary reply. The amount stays text, as the
// expected cards compare it character by character.
Json issuerTotal(const std::string &id, const std::string &name, const std::string &amount)
{
    return {{"invoiceIssuerId", id}, {"invoiceIssuerName", name}, {"invoiceAmount", amount}};
}

// The controller over the local service's invoice routes through the real client.
struct ServiceWorld
{
    // Members are destroyed in reverse order, so the controller goes first and the fixture, whose
    // client the repositories use, goes last. Keep that order when adding members.
    ApiFixture fixture{LocalService::Protocol::Http};
    Fixture::InvoiceApplyListRoutes routes;
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    std::unique_ptr<DesktopInvoiceApplyListController> controller;

    // Routes are installed and the user signed in before the repository is built, because the av
    // branch dereferences fixture.scope(). The seed is moved into the routes, so a test that wants
    // special replies must change it beforehand.
    explicit ServiceWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                          InvoiceApplyRoutesSeed seed = Fixture::seed())
    {
        routes = Fixture::install(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
        std::shared_ptr<DesktopInvoiceApplyListRepository> repository;
        if (domain == ManagementBusinessDomain::av) {
            AvProjectManagementRights rights;
            // Grants the delete right, which avControllerReadsTheAvRoutes() relies on when it
            // removes an application.
            rights.canDeleteInvoices = [] { return true; };
            // Kept as a member because the repository is made from a reference to it. It stays
            // null for the factory domain.
            adapter = std::make_unique<AvProjectManagementRepositories>(
                rights, *fixture.scope(), *fixture.registry, fixture.client.get());
            repository = avInvoiceApplyListRepository(*adapter);
        } else {
            // The factory domain needs no adapter: the raw GET and the DELETE operations are
            // enough for its API.
            ApiOperations operations = ApiOperations::of(*fixture.client);
            repository = std::make_shared<DesktopInvoiceApplyListRepository>(
                DesktopInvoiceApplyListApi(operations.rawGet, operations.del));
        }
        controller = std::make_unique<DesktopInvoiceApplyListController>(repository);
    }

    // The flag picks which domain's routes to report: false for the factory ones, true for the av
    // ones. Requests come back in the order sent, so back() is the latest.
    std::vector<ServiceFields> lists(bool av = false) const { return routes.list->listQueries(av); }
    std::vector<ServiceFields> summaries(bool av = false) const { return routes.list->summaryQueries(av); }
};

// The controller over answers the test hands over.
struct FakeWorld
{
    // Shared with the operations handed to the controller, so the test sees requests and sets
    // replies on the same object the controller sends through.
    std::shared_ptr<FakeListRequests> fake = FakeListRequests::create();
    std::unique_ptr<DesktopInvoiceApplyListController> controller;

    FakeWorld()
    {
        const ApiOperations operations = fakeListOperations(fake);
        controller = std::make_unique<DesktopInvoiceApplyListController>(
            std::make_shared<DesktopInvoiceApplyListRepository>(
                DesktopInvoiceApplyListApi(operations.rawGet, operations.del)));
    }

    // Returns copies of the recorded calls, yet setting the reply on a copy answers the pending
    // request. The tests depend on this when they write pages()[0].reply.setValue(...).
    QList<FakeListRequests::Call> pages() const { return fake->getsOf(listPath); }
    QList<FakeListRequests::Call> summaries() const { return fake->getsOf(summaryPath); }

    // A loaded page of these ids (page and size as given), nothing else in flight.
    void showPage(const QStringList &ids, qint64 total, int page = 1, int pageSize = 10)
    {
        // A queued answer settles the request without further help from the test. Call this before
        // enableSummary(), since a load would then also send a summary read that nothing here
        // answers.
        fake->queuedGets[listPath] = {pageOf(ids, total)};
        // Starts from the current query, so filters and sorting already set survive and just the
        // page and its size change.
        DesktopInvoiceApplyListQuery query = controller->query();
        query.pageNum = page;
        query.pageSize = pageSize;
        awaitOutcome(controller->applyQuery(query));
    }
};

} // namespace

// Qt Test runs the private slots in declaration order and feeds the rows of a slot ending in _data
// to the slot of the same name, once per row. Q_OBJECT inside a .cpp file is why the .moc file is
// included at the end.
class TestInvoiceApplyListController final : public QObject
{
    Q_OBJECT

private slots:
    void loadsPageAndTotalsTogether();
    void sortCyclesThroughUnsortedFromPageOne();
    void sortRefusals_data();
    void sortRefusals();
    void hidingApprovalsDropsTheirFilterAndSort_data();
    void hidingApprovalsDropsTheirFilterAndSort();
    void hiddenApprovalsNeverReachTheService();
    void issuerFilterReadsTheIssuerWideTotalsToo();
    void issuerTotalsFollowTheOptions();
    void summaryFailuresKeptAsText_data();
    void summaryFailuresKeptAsText();
    void onlyTheLatestPageCounts();
    void onlyTheLatestTotalsCount();
    void deleteRefusedOutsideThePage_data();
    void deleteRefusedOutsideThePage();
    void deleteOfALaterPageStepsBack();
    void deleteLowersTheTotalBeforeTheReload();
    void refusedDeleteKeepsTheRows();
    void queryStaysWhileDeleting();
    void detailReadsLinesAndDropsLateReplies();
    void issuersLoadOnceAtATime();
    void disposeDropsEveryReplyInFlight();
    void avControllerReadsTheAvRoutes();
};

void TestInvoiceApplyListController::loadsPageAndTotalsTogether()
{
    ServiceWorld world;
    auto &c = *world.controller;
    // Before the page enables them, a load reads the page only.
    awaitOutcome(c.load());
    QCOMPARE(world.summaries().size(), std::size_t(0));
    c.enableSummary();
    // Attached after the first load, so it counts just the notifications of the load that reads
    // page and totals.
    QSignalSpy changed(&c, &ChangeNotifier::changed);
    const auto loaded = awaitOutcome(c.load());
    QVERIFY(loaded.done);
    QCOMPARE(idsOf(c.rows()), QStringLiteral("101,102,103,104"));
    QCOMPARE(c.total(), 4);
    QVERIFY(c.totals());
    QCOMPARE(*c.totals(), DesktopInvoiceApplyTotals::fromJson(Fixture::factoryTotals()));
    // With no issuer filter, the single summary read supplies both values, which the count of one
    // below confirms.
    QCOMPARE(c.issuerTotalsBase(), c.totals());
    QVERIFY(!c.isLoading() && !c.isSummaryLoading());
    QCOMPARE(world.summaries().size(), std::size_t(1));
    // A lower bound, so extra notifications do not break the test.
    QVERIFY(changed.count() >= 2);
}

// Repeated toggles of one column go ascending, descending, unsorted, then ascending again, and a
// different column starts at ascending.
void TestInvoiceApplyListController::sortCyclesThroughUnsortedFromPageOne()
{
    ServiceWorld world;
    auto &c = *world.controller;
    // Starts on page 2 so that the first toggle proves the return to page 1; later toggles already
    // begin there.
    awaitOutcome(c.applyQuery(c.query().withPage(2)));
    const QStringList expected{"invoiceAmount/ascending", "invoiceAmount/descending", "createTime/descending",
                               "invoiceAmount/ascending", "taxNo/ascending"};
    // The third toggle of invoiceAmount clears the sort, which the request sends as
    // createTime/descending. The fifth entry moves from invoiceAmount ascending straight to taxNo
    // ascending.
    const QStringList columns{"invoiceAmount", "invoiceAmount", "invoiceAmount", "invoiceAmount", "taxNo"};
    for (qsizetype index = 0; index < columns.size(); ++index) {
        const auto sorted = awaitOutcome(c.toggleSort(columns.at(index)));
        QVERIFY2(sorted.done && !sorted.error, qPrintable(failureOf(sorted.error)));
        const ServiceFields sent = world.lists().back();
        QCOMPARE(valueOf(sent, "orderByColumn") + '/' + valueOf(sent, "isAsc"), expected.at(index));
        QCOMPARE(valueOf(sent, "pageNum"), QStringLiteral("1"));
    }
    // Unsorted is an empty sort in the query, which the request reads as the newest first.
    awaitOutcome(c.toggleSort(QStringLiteral("taxNo")));
    // The loop left taxNo ascending, so the previous toggle made it descending and this one clears
    // it.
    awaitOutcome(c.toggleSort(QStringLiteral("taxNo")));
    QCOMPARE(c.query().orderByColumn, QString());
    QCOMPARE(c.query().isAsc, QString());
}

// Separates two ways of doing nothing: a hidden approval column is ignored without an error, while
// an unsupported or empty column fails with an argument error. The last column is the number of
// list requests expected.
void TestInvoiceApplyListController::sortRefusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("approvals");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("sent");
    QTest::newRow("approval status while hidden: nothing") << "approveStatus" << false << "none" << 0;
    QTest::newRow("approval status while shown") << "approveStatus" << true << "none" << 1;
    QTest::newRow("a column that does not sort")
        << "projectName" << true << "argument: 不支持的发票申请排序字段" << 0;
    QTest::newRow("no column") << "" << false << "argument: 不支持的发票申请排序字段" << 0;
}

void TestInvoiceApplyListController::sortRefusals()
{
    QFETCH(QString, column);
    QFETCH(bool, approvals);
    ServiceWorld world;
    auto &c = *world.controller;
    // Sends nothing by itself: the rows that expect 0 requests would fail otherwise.
    c.setApprovalVisibility(approvals);
    const DesktopInvoiceApplyListQuery before = c.query();
    const auto outcome = awaitOutcome(c.toggleSort(column));
    QTEST(failureOf(outcome.error), "failure");
    QTEST(int(world.lists().size()), "sent");
    // When no request went out, the query must be untouched too; otherwise the header would show a
    // sort that the rows do not follow.
    if (world.lists().empty()) {
        QCOMPARE(c.query(), before);
    }
}

// The reload column is the expected return value of hiding approvals. An approval filter is
// cleared while the taxNo sort stays; an approval sort is cleared to an empty column; a query with
// neither is left alone and gives false.
void TestInvoiceApplyListController::hidingApprovalsDropsTheirFilterAndSort_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("keptColumn");
    QTest::newRow("an approval filter") << "approved"
                                        << "taxNo" << true << "taxNo";
    QTest::newRow("an approval sort") << ""
                                      << "approveStatus" << true << "";
    QTest::newRow("neither") << ""
                             << "taxNo" << false << "taxNo";
}

void TestInvoiceApplyListController::hidingApprovalsDropsTheirFilterAndSort()
{
    QFETCH(QString, status);
    QFETCH(QString, column);
    FakeWorld world;
    auto &c = *world.controller;
    // Showing approvals gives false because it takes nothing out of the query.
    QVERIFY(!c.setApprovalVisibility(true));
    DesktopInvoiceApplyListQuery query = c.query().withOrderBy(column, QStringLiteral("ascending"));
    query.approveStatus = status;
    query.invoiceTitle = QStringLiteral("智联");
    // No page is queued, so this load stays pending while the visibility changes under it.
    auto held = c.applyQuery(query);
    QVERIFY(c.isLoading());

    // True means the query changed and the caller has to load again. It starts no load itself, as
    // isLoading() is false straight afterwards in those cases.
    QTEST(c.setApprovalVisibility(false), "reload");
    QCOMPARE(c.query().approveStatus, QString());
    QTEST(c.query().orderByColumn, "keptColumn");
    QCOMPARE(c.query().invoiceTitle, QStringLiteral("智联"));
    QFETCH(bool, reload);
    // A load in flight under the old query no longer counts.
    QCOMPARE(c.isLoading(), !reload);
    world.pages().front().reply.setValue(pageOf({"1"}, 1));
    QVERIFY(awaitOutcome(std::move(held)).done);
    // The late reply carries one row. It is dropped when the query changed, leaving 0 rows, and
    // accepted when it did not, leaving 1. The task ends normally in both cases.
    QCOMPARE(c.rows().size(), reload ? 0 : 1);
}

// Guards the request itself: even if a query with approval fields is applied while approvals are
// hidden, the filter is left out and the sort falls back to createTime.
void TestInvoiceApplyListController::hiddenApprovalsNeverReachTheService()
{
    ServiceWorld world;
    auto &c = *world.controller;
    DesktopInvoiceApplyListQuery query =
        c.query().withOrderBy(QStringLiteral("approveStatus"), QStringLiteral("ascending"));
    query.approveStatus = QStringLiteral("approved");
    awaitOutcome(c.applyQuery(query));
    QCOMPARE(valueOf(world.lists().back(), "approveStatus"), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(world.lists().back(), "orderByColumn"), QStringLiteral("createTime"));

    // The same query object is applied again, so the different request comes from the visibility
    // alone.
    c.setApprovalVisibility(true);
    awaitOutcome(c.applyQuery(query));
    QCOMPARE(valueOf(world.lists().back(), "approveStatus"), QStringLiteral("approved"));
    QCOMPARE(idsOf(c.rows()), QStringLiteral("102"));
}

// With an issuer filter the controller needs two summaries: one for the filtered list and one
// without the issuer, from which the cards of all issuers are filled.
void TestInvoiceApplyListController::issuerFilterReadsTheIssuerWideTotalsToo()
{
    ServiceWorld world;
    auto &c = *world.controller;
    c.enableSummary();
    awaitOutcome(c.loadIssuers());
    DesktopInvoiceApplyListQuery query = c.query();
    query.invoiceIssuerId = QStringLiteral("12");
    awaitOutcome(c.applyQuery(query));

    QCOMPARE(world.summaries().size(), std::size_t(2));
    QStringList issuerParameters;
    for (const ServiceFields &sent : world.summaries()) {
        issuerParameters.append(valueOf(sent, "invoiceIssuerId"));
    }
    // Sorting makes the check independent of which read goes out first. Digits sort before the
    // angle bracket, so "12" precedes "<absent>".
    issuerParameters.sort();
    QCOMPARE(issuerParameters, QStringList({"12", "<absent>"}));
    QVERIFY(c.totals() && c.issuerTotalsBase());
    QCOMPARE(c.totals()->totalInvoiceAmount, QStringLiteral("800.00"));
    // The issuer-wide sum matches the cards below: 4700.50 + 800.00 + 0.10 = 5500.60, while the
    // filtered total is the 800.00 of issuer 12 alone.
    QCOMPARE(c.issuerTotalsBase()->totalInvoiceAmount, QStringLiteral("5500.60"));
    // Every option keeps its card while one issuer filters the list.
    QCOMPARE(issuerCardsOf(c.issuerTotals()),
             QString::fromStdString("11:" + Fixture::firstIssuerName +
                                    ":4700.50;12:" + Fixture::secondIssuerName +
                                    ":800.00;13:" + Fixture::disabledIssuerName + ":0.10"));

    // Without the filter one read serves both.
    query.invoiceIssuerId.clear();
    awaitOutcome(c.applyQuery(query));
    // Two reads from the filtered query plus a single one now give 3.
    QCOMPARE(world.summaries().size(), std::size_t(3));
}

// Merges two independent sources, the issuer options and the summary entries, into one ordered
// list of cards.
void TestInvoiceApplyListController::issuerTotalsFollowTheOptions()
{
    FakeWorld world;
    auto &c = *world.controller;
    QVERIFY(c.issuerTotals().isEmpty());
    world.fake->queuedGets[issuersPath] = {
        {{"code", 200},
         {"data", {{{"issuerId", "12"}, {"issuerName", "乙"}}, {{"issuerId", "99"}, {"issuerName", "丙"}}}}}};
    awaitOutcome(c.loadIssuers());
    // Issuer 11 appears twice, 99 is missing and 7 and 11 are not among the options, so this one
    // reply covers a match, a gap, extras and a duplicate.
    world.fake->queuedGets[summaryPath] = {
        {{"code", 200},
         {"data",
          {{"invoiceIssuerSummaries",
            {issuerTotal("11", "甲", "1.00"), issuerTotal("12", "乙", "2.00"), issuerTotal("7", "丁", "4.00"),
             issuerTotal("11", "甲", "3.00")}}}}}};
    // Asked for directly, the totals load without enableSummary(), which makes load() and
    // applyQuery() read them as well.
    awaitOutcome(c.loadSummary());
    // Options first in their order ("0" without a total), then the others; a repeated issuer keeps its
    // first place with its last amount.
    QCOMPARE(issuerCardsOf(c.issuerTotals()), QStringLiteral("12:乙:2.00;99:丙:0;11:甲:3.00;7:丁:4.00"));
}

// The main and issuer-wide reads keep separate errors, so one failing leaves the other at "none".
// Unfiltered there is just one read, so its failure is reported in both places and wideFails plays
// no part.
void TestInvoiceApplyListController::summaryFailuresKeptAsText_data()
{
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<bool>("mainFails");
    QTest::addColumn<bool>("wideFails");
    QTest::addColumn<QString>("summaryError");
    QTest::addColumn<QString>("issuerSummaryError");
    const QString failed = QStringLiteral("ApiException: 汇总不可用 (statusCode: null, code: 500)");
    QTest::newRow("unfiltered: one failure for both") << "" << true << false << failed << failed;
    QTest::newRow("filtered: the main read failed") << "12" << true << false << failed << "none";
    QTest::newRow("filtered: the issuer-wide read failed") << "12" << false << true << "none" << failed;
}

void TestInvoiceApplyListController::summaryFailuresKeptAsText()
{
    QFETCH(QString, issuer);
    QFETCH(bool, mainFails);
    QFETCH(bool, wideFails);
    FakeWorld world;
    auto &c = *world.controller;
    world.showPage({"1"}, 1);
    DesktopInvoiceApplyListQuery query = c.query();
    query.invoiceIssuerId = issuer;
    world.fake->queuedGets[listPath] = {pageOf({"1"}, 1)};
    awaitOutcome(c.applyQuery(query));
    // Enabled after the page and the filter are in place, so the reads counted below all come from
    // loadSummary().
    c.enableSummary();
    auto loading = c.loadSummary();
    QVERIFY(c.isSummaryLoading());
    const Json failure{{"code", 500}, {"msg", "汇总不可用"}};
    const Json totals{{"code", 200}, {"data", {{"totalInvoiceAmount", "1.00"}}}};
    const QList<FakeListRequests::Call> reads = world.summaries();
    QCOMPARE(reads.size(), issuer.isEmpty() ? 1 : 2);
    for (FakeListRequests::Call read : reads) {
        // The issuer-wide read is the one without an issuer parameter. An unfiltered main read
        // lacks it too, hence the extra check that a filter is set.
        const bool wide =
            valueOf(read.query, QStringLiteral("invoiceIssuerId")) == QLatin1String("<absent>") &&
            !issuer.isEmpty();
        // The failure arrives as code 500 in the reply body, which gives the expected text its
        // "code: 500" next to a null statusCode.
        read.reply.setValue((wide ? wideFails : mainFails) ? failure : totals);
    }
    QVERIFY(awaitOutcome(std::move(loading)).done);
    QVERIFY(!c.isSummaryLoading());
    QTEST(c.summaryError().value_or(QStringLiteral("none")), "summaryError");
    QTEST(c.issuerSummaryError().value_or(QStringLiteral("none")), "issuerSummaryError");
    // Totals exist exactly when the main read succeeded; a failed issuer-wide read does not take
    // them away.
    QCOMPARE(bool(c.totals()), !mainFails);
}

// Two loads overlap and the older one is answered first. Its task must finish, but it may neither
// fill the rows nor end the loading state that now belongs to the newer one.
void TestInvoiceApplyListController::onlyTheLatestPageCounts()
{
    FakeWorld world;
    auto &c = *world.controller;
    DesktopInvoiceApplyListQuery first = c.query();
    first.invoiceTitle = QStringLiteral("甲");
    DesktopInvoiceApplyListQuery second = c.query();
    second.invoiceTitle = QStringLiteral("乙");
    auto one = c.applyQuery(first);
    auto two = c.applyQuery(second);
    QCOMPARE(world.pages().size(), 2);
    world.pages()[0].reply.setValue(pageOf({"1"}, 1));
    QVERIFY(awaitOutcome(std::move(one)).done);
    QVERIFY(c.isLoading());
    QVERIFY(c.rows().isEmpty());
    world.pages()[1].reply.setValue(pageOf({"2", "3"}, 2));
    QVERIFY(awaitOutcome(std::move(two)).done);
    QVERIFY(!c.isLoading());
    QCOMPARE(idsOf(c.rows()), QStringLiteral("2,3"));

    // A failure keeps the rows and the text form of the failure.
    world.fake->queuedGets[listPath] = {Json{{"code", 500}, {"msg", "列表不可用"}}};
    awaitOutcome(c.load());
    QCOMPARE(c.error(), std::optional<QString>(
                            QStringLiteral("ApiException: 列表不可用 (statusCode: null, code: 500)")));
    QCOMPARE(idsOf(c.rows()), QStringLiteral("2,3"));
}

// Here the newer totals are answered first, so the older reply arrives last and would overwrite
// 2.00 with 1.00 if the controller took replies in order of arrival.
void TestInvoiceApplyListController::onlyTheLatestTotalsCount()
{
    FakeWorld world;
    auto &c = *world.controller;
    c.enableSummary();
    auto one = c.load();
    auto two = c.load();
    QList<FakeListRequests::Call> reads = world.summaries();
    QCOMPARE(reads.size(), 2);
    reads[1].reply.setValue(Json{{"code", 200}, {"data", {{"totalInvoiceAmount", "2.00"}}}});
    // No event loop turn lies between setting the reply and this check, so the reply has to be
    // taken in within setValue(). The older read is still pending, yet loading counts as over.
    QVERIFY(!c.isSummaryLoading());
    reads[0].reply.setValue(Json{{"code", 200}, {"data", {{"totalInvoiceAmount", "1.00"}}}});
    QVERIFY(c.totals());
    QCOMPARE(c.totals()->totalInvoiceAmount, QStringLiteral("2.00"));
    // The page replies matter only for letting both load tasks finish.
    for (FakeListRequests::Call page : world.pages()) {
        page.reply.setValue(pageOf({}, 0));
    }
    QVERIFY(awaitOutcome(std::move(one)).done);
    QVERIFY(awaitOutcome(std::move(two)).done);

    // A new query forgets the totals of the old one at once.
    auto three = c.applyQuery(c.query().withPage(2));
    QVERIFY(!c.totals());
    // A failure without a msg, so the error text falls back to the controller's own wording for
    // the totals, checked below.
    world.summaries().last().reply.setValue(Json{{"code", 500}});
    world.pages().last().reply.setValue(pageOf({}, 0));
    QVERIFY(awaitOutcome(std::move(three)).done);
    QCOMPARE(c.summaryError(), std::optional<QString>(QStringLiteral(
                                   "ApiException: 获取发票数据失败 (statusCode: null, code: 500)")));
}

// One id that is not on the page refuses the whole batch: with rows 1 and 2 shown, deleting 1 and
// 9 sends nothing, not even for 1.
void TestInvoiceApplyListController::deleteRefusedOutsideThePage_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("an id not on the page") << QStringList{"1", "9"} << false;
    QTest::newRow("no ids") << QStringList{} << false;
    QTest::newRow("while the page loads") << QStringList{"1"} << true;
}

void TestInvoiceApplyListController::deleteRefusedOutsideThePage()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, duringLoad);
    FakeWorld world;
    auto &c = *world.controller;
    world.showPage({"1", "2"}, 2);
    // Holds the pending reload for the one row that needs it; it is answered and awaited at the
    // end so that no task is left running when the world is destroyed.
    std::optional<QCoro::Task<void>> reload;
    if (duringLoad) {
        reload.emplace(c.load());
    }
    // The refusal comes before any request, and all three cases share one message that asks the
    // user to refresh.
    const auto refused = awaitOutcome(c.removeMany(ids));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前无法删除，请刷新后重试"));
    QVERIFY(world.fake->deletes.isEmpty());
    if (reload) {
        world.pages().last().reply.setValue(pageOf({"1", "2"}, 2));
        QVERIFY(awaitOutcome(std::move(*reload)).done);
    }
}

// Page 3 with a page size of 1 shows just row 103. Deleting it empties the page, so the controller
// moves to page 2 and reloads there, giving row 102.
void TestInvoiceApplyListController::deleteOfALaterPageStepsBack()
{
    ServiceWorld world;
    auto &c = *world.controller;
    c.enableSummary();
    DesktopInvoiceApplyListQuery query = c.query();
    query.pageSize = 1;
    query.pageNum = 3;
    awaitOutcome(c.applyQuery(query));
    QCOMPARE(idsOf(c.rows()), QStringLiteral("103"));
    const std::size_t summaries = world.summaries().size();

    // The second id differs by spaces alone. Ids are trimmed and duplicates removed, so the path
    // holds 103 once.
    const auto removed = awaitOutcome(c.removeMany({QStringLiteral("103"), QStringLiteral(" 103 ")}));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureOf(removed.error)));
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/erp/finance/invoice/103"});
    QCOMPARE(c.query().pageNum, 2);
    QCOMPARE(valueOf(world.lists().back(), "pageNum"), QStringLiteral("2"));
    QCOMPARE(idsOf(c.rows()), QStringLiteral("102"));
    QCOMPARE(c.total(), 3);
    QCOMPARE(world.summaries().size(), summaries + 1);
    // The same seed sums to 5500.60 before the delete, as
    // issuerFilterReadsTheIssuerWideTotalsToo() shows, so 4300.60 proves the totals were read
    // again.
    QCOMPARE(c.totals()->totalInvoiceAmount, QStringLiteral("4300.60"));
    QVERIFY(!c.isRemoving());
}

void TestInvoiceApplyListController::deleteLowersTheTotalBeforeTheReload()
{
    FakeWorld world;
    auto &c = *world.controller;
    // Two rows with a total of 1: taking off two deleted rows would give -1, so the 0 expected
    // below shows the total is held at zero or above.
    world.showPage({"1", "2"}, 1);
    world.fake->queuedDeletes = {Json{{"code", 200}}};
    auto removal = c.removeMany({QStringLiteral("1"), QStringLiteral("2")});
    // The queued DELETE has already succeeded, but the reload after it is still pending, so
    // removal counts as running until that page arrives.
    QVERIFY(c.isRemoving());
    QCOMPARE(world.fake->deletes.front().path, QStringLiteral("/erp/finance/invoice/1,2"));
    QCOMPARE(c.total(), 0);
    QVERIFY(c.rows().isEmpty());
    // A load asked for meanwhile waits for the delete to end.
    const qsizetype pages = world.pages().size();
    awaitOutcome(c.load());
    // The load() above ended without sending a request, so the last page call is still the reload
    // that the delete itself started.
    QCOMPARE(world.pages().size(), pages);
    world.pages().last().reply.setValue(pageOf({}, 0));
    QVERIFY(awaitOutcome(std::move(removal)).done);
    QVERIFY(!c.isRemoving());
}

void TestInvoiceApplyListController::refusedDeleteKeepsTheRows()
{
    InvoiceApplyRoutesSeed seed = Fixture::seed();
    // Replaces the reply of this one route with a code 500 envelope; the other routes keep
    // answering from the seed.
    seed.replies["DELETE /erp/finance/invoice/101"] = ServiceBody::envelope(500, "审批中的申请不能删除");
    ServiceWorld world(ManagementBusinessDomain::factory, std::move(seed));
    auto &c = *world.controller;
    awaitOutcome(c.load());
    const auto refused = awaitOutcome(c.remove(QStringLiteral("101")));
    QCOMPARE(failureOf(refused.error), QStringLiteral("api: 审批中的申请不能删除"));
    // Rows and total are lowered only after the service accepts the delete, so a refusal leaves
    // both as they were without a reload.
    QCOMPARE(idsOf(c.rows()), QStringLiteral("101,102,103,104"));
    QCOMPARE(c.total(), 4);
    QVERIFY(!c.isRemoving());
}

// While a delete is pending, filtering and sorting end normally but change nothing and send
// nothing, so the reload that follows still uses the query the delete began with.
void TestInvoiceApplyListController::queryStaysWhileDeleting()
{
    FakeWorld world;
    auto &c = *world.controller;
    world.showPage({"1"}, 1);
    auto removal = c.remove(QStringLiteral("1"));
    const DesktopInvoiceApplyListQuery before = c.query();
    DesktopInvoiceApplyListQuery other = before;
    other.invoiceTitle = QStringLiteral("乙");
    const qsizetype pages = world.pages().size();
    QVERIFY(awaitOutcome(c.applyQuery(other)).done);
    QVERIFY(awaitOutcome(c.toggleSort(QStringLiteral("taxNo"))).done);
    QCOMPARE(c.query(), before);
    QCOMPARE(world.pages().size(), pages);
    // The order matters: accepting the delete is what sends the reload, so pages().last() on the
    // next line is that new request and not the page already shown.
    world.fake->deletes.front().reply.setValue(Json{{"code", 200}});
    world.pages().last().reply.setValue(pageOf({}, 0));
    QVERIFY(awaitOutcome(std::move(removal)).done);
}

// Covers the three ways a detail reply stops counting: it was cleared, a newer detail was asked
// for, or its lines cannot be read.
void TestInvoiceApplyListController::detailReadsLinesAndDropsLateReplies()
{
    FakeWorld world;
    auto &c = *world.controller;
    world.showPage({"1", "2"}, 2);
    const Json detail{{"code", 200},
                      {"data",
                       {{"invoiceApplyId", 1},
                        {"items", {{{"invoiceItem", "甲"}}, {{"invoiceItem", "乙"}}}},
                        {"relationItems", {{{"projectNameSnapshot", "园区"}}}}}}};

    auto late = c.loadDetail(QStringLiteral("1"));
    QVERIFY(c.isDetailLoading());
    // Clearing while the request is pending must also cancel its claim to the result, or the late
    // reply would bring the detail back.
    c.clearDetail();
    world.fake->gets.last().reply.setValue(detail);
    QVERIFY(awaitOutcome(std::move(late)).done);
    QVERIFY(!c.detail());

    auto superseded = c.loadDetail(QStringLiteral("2"));
    auto current = c.loadDetail(QStringLiteral(" 1 "));
    // The last two calls are the competing detail reads, with the padded id trimmed in the path.
    // The newer is answered first, so the late reply for 2 must not replace detail 1.
    QList<FakeListRequests::Call> reads = world.fake->gets.mid(world.fake->gets.size() - 2);
    QCOMPARE(reads.at(1).path, QStringLiteral("/erp/finance/invoice/1"));
    reads[1].reply.setValue(detail);
    reads[0].reply.setValue(Json{{"code", 200}, {"data", {{"invoiceApplyId", 2}}}});
    QVERIFY(awaitOutcome(std::move(superseded)).done);
    QVERIFY(awaitOutcome(std::move(current)).done);
    QCOMPARE(c.detailId(), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(c.detailItems().size(), 2);
    QCOMPARE(c.detailProjects().front().projectNameSnapshot, QStringLiteral("园区"));

    // Malformed lines fail the whole detail.
    world.fake->queuedGets[QStringLiteral("/erp/finance/invoice/2")] = {
        Json{{"code", 200}, {"data", {{"invoiceApplyId", 2}, {"items", "甲"}}}}};
    awaitOutcome(c.loadDetail(QStringLiteral("2")));
    // The detail of 1 loaded before is gone as well, so an error is never shown beside the lines
    // of another application.
    QVERIFY(!c.detail());
    QVERIFY(c.detailItems().isEmpty());
    QCOMPARE(c.detailError(), std::optional<QString>(QStringLiteral("FormatException: 开票明细格式异常")));
}

// A second call during a load sends no request of its own, yet its task still completes once the
// first reply is in.
void TestInvoiceApplyListController::issuersLoadOnceAtATime()
{
    FakeWorld world;
    auto &c = *world.controller;
    auto first = c.loadIssuers();
    auto second = c.loadIssuers();
    QCOMPARE(world.fake->getsOf(issuersPath).size(), 1);
    QVERIFY(c.isLoadingIssuers());
    world.fake->getsOf(issuersPath)
        .front()
        .reply.setValue(Json{{"code", 200}, {"data", {{{"issuerId", " 11 "}, {"issuerName", "甲"}}}}});
    QVERIFY(awaitOutcome(std::move(first)).done);
    QVERIFY(awaitOutcome(std::move(second)).done);
    QCOMPARE(c.issuers(),
             (QList<invoicelist::DesktopInvoiceIssuer>{{QStringLiteral("11"), QStringLiteral("甲")}}));

    // This entry has no issuerName, which fails the whole reply. The issuer loaded earlier stays,
    // so the options do not vanish after a bad refresh.
    world.fake->queuedGets[issuersPath] = {Json{{"code", 200}, {"data", {{{"issuerId", "12"}}}}}};
    awaitOutcome(c.loadIssuers());
    QCOMPARE(c.issuersError(), std::optional<QString>(QStringLiteral("FormatException: 开票主体格式异常")));
    QCOMPARE(c.issuers().size(), 1);
    QVERIFY(!c.isLoadingIssuers());
}

void TestInvoiceApplyListController::disposeDropsEveryReplyInFlight()
{
    FakeWorld world;
    auto &c = *world.controller;
    world.showPage({"1"}, 1);
    c.enableSummary();
    DesktopInvoiceApplyListQuery query = c.query();
    // With an issuer filter and totals enabled, the load has a page read and two summary reads in
    // flight, besides the detail and issuer reads started below.
    query.invoiceIssuerId = QStringLiteral("11");
    auto load = c.applyQuery(query);
    auto detail = c.loadDetail(QStringLiteral("1"));
    auto issuers = c.loadIssuers();
    // Attached after the loads have started, so their own notifications are not counted and any
    // later one fails the test.
    QSignalSpy changed(&c, &ChangeNotifier::changed);
    c.dispose();
    // One page body answers all kinds of read, since nothing may be taken from it: the rows stay
    // at "1" and do not become "8,9".
    for (FakeListRequests::Call call : world.fake->gets) {
        call.reply.setValue(pageOf({"8", "9"}, 2));
    }
    QVERIFY(awaitOutcome(std::move(load)).done);
    QVERIFY(awaitOutcome(std::move(detail)).done);
    QVERIFY(awaitOutcome(std::move(issuers)).done);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(idsOf(c.rows()), QStringLiteral("1"));
    QVERIFY(!c.totals() && !c.isSummaryLoading());
    // Nothing starts any more, and deletes are refused.
    const qsizetype requests = world.fake->gets.size();
    awaitOutcome(c.load());
    awaitOutcome(c.loadSummary());
    QCOMPARE(world.fake->gets.size(), requests);
    // A load after disposal ends quietly, but a delete reports an error, so the caller cannot
    // mistake it for done.
    QCOMPARE(failureOf(awaitOutcome(c.remove(QStringLiteral("1"))).error),
             QStringLiteral("state: 当前无法删除，请刷新后重试"));
}

// Runs the same controller over the av repository and checks that reads and deletes go to the av
// paths, with no list request reaching the factory route.
void TestInvoiceApplyListController::avControllerReadsTheAvRoutes()
{
    ServiceWorld world(ManagementBusinessDomain::av);
    auto &c = *world.controller;
    c.enableSummary();
    awaitOutcome(c.load());
    QCOMPARE(idsOf(c.rows()), QStringLiteral("201,202"));
    QVERIFY(c.totals());
    QCOMPARE(*c.totals(), DesktopInvoiceApplyTotals::fromJson(Fixture::avTotals()));
    QCOMPARE(world.lists(true).size(), std::size_t(1));
    QCOMPARE(world.lists(false).size(), std::size_t(0));
    const auto removed = awaitOutcome(c.remove(QStringLiteral("202")));
    QVERIFY2(removed.done && !removed.error, qPrintable(failureOf(removed.error)));
    QCOMPARE(world.routes.list->deleted(), std::vector<std::string>{"/av/finance/invoice/202"});
    QCOMPARE(idsOf(c.rows()), QStringLiteral("201"));
}

APP_TEST_GUILESS_MAIN(TestInvoiceApplyListController)

#include "test_invoice_apply_list_controller.moc"
