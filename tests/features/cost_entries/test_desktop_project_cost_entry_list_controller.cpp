/*
 * Checks the list controller's state against fake requests: query, rows, total, summary, errors
 * and busy flags. The harness gives the controller a fixed clock, so expected dates do not depend
 * on the day of the run. A load sends a page request and a summary request, and a test answers
 * them in one of two ways: by setting the reply of a recorded call, which lets it choose the order
 * of arrival, or by queueing replies before the call is made. With hand-set replies the action has
 * to come first, since the call must be recorded before it can be answered. Afterwards the test
 * awaits the task and compares the controller's public state.
 */
#include "core/errors.h"
#include "cost_entry_list_fake.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"

#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// A controller over fake request functions whose replies the test hands over.
struct Harness
{
    // Shared with the repository inside the controller, so a test can read the recorded calls and
    // answer them. It is declared before the controller, which is therefore destroyed first.
    std::shared_ptr<CostEntryListFake> fake = CostEntryListFake::create();
    std::unique_ptr<DesktopProjectCostEntryListController> controller;
    int notifications = 0;

    Harness()
    {
        // The fixed time, 5 March 2026, makes the opening range 2026-01-01 to 2026-12-31.
        controller = std::make_unique<DesktopProjectCostEntryListController>(
            costEntryFakeRepository(fake), [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 0)); });
        // The lambda keeps a pointer to this harness, so a harness must stay where it was built;
        // the tests hold it as a local variable.
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    // Needs at least one recorded call for the path, as last() may not be used on an empty list.
    // The call comes back by value, yet setting its reply still answers the waiting request.
    CostEntryListFake::Call lastPage() const { return fake->getsOf(costEntryListPath).last(); }
    CostEntryListFake::Call lastSummary() const { return fake->getsOf(costEntrySummaryPath).last(); }

    // Loads a page of the rows and a summary and answers both.
    void loadRows(const Json &rows, qint64 total, int pageNum = 1)
    {
        // The query is applied before the replies are set, because lastPage() and lastSummary()
        // find the new calls only once they have gone out.
        auto task = controller->applyQuery(controller->query().withPage(pageNum));
        lastPage().reply.setValue(Json{{"code", 200}, {"rows", rows}, {"total", total}});
        lastSummary().reply.setValue(costEntrySummary(100));
        // The outcome is dropped here, so a load that failed would show only in the checks the
        // calling test makes afterwards.
        awaitOutcome(std::move(task));
    }
    void loadPage(const QStringList &ids, qint64 total, int pageNum = 1)
    {
        // Takes just the rows out of the generated reply; loadRows wraps them again with the same
        // total.
        loadRows(costEntryPage(ids, total)["rows"], total, pageNum);
    }
};

} // namespace

class TestDesktopProjectCostEntryListController final : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheCurrentYear();
    void pageAndSummaryShareOneStamp();
    void failedPageKeepsRowsAndTakesTheSummary();
    void sortCyclesThroughUnsorted();
    void sortRefusesOtherColumns();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteStepsBackAPage_data();
    void deleteStepsBackAPage();
    void failedDeleteKeepsTheRows();
    void costTypeOptionsFailQuietly();
    void nothingChangesAfterDispose();
};

void TestDesktopProjectCostEntryListController::startsWithTheCurrentYear()
{
    Harness h;
    auto &c = *h.controller;
    QCOMPARE(c.query(),
             DesktopProjectCostEntryListQuery::currentYear(QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
    QCOMPARE(c.query().beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(c.summaryText(), QStringLiteral("0.00"));
    // Building the controller sends nothing; the first requests come with load().
    QVERIFY(h.fake->gets.isEmpty());

    auto task = c.load();
    // Page and summary go out together, with the same query.
    QCOMPARE(h.fake->gets.size(), 2);
    QCOMPARE(h.lastPage().query, h.lastSummary().query);
    QCOMPARE(valueOf(h.lastPage().query, "params[endTime]"), QStringLiteral("2026-12-31 23:59:59"));
    QVERIFY(c.isLoading() && c.isSummaryLoading());
    // The summary is answered before the page, the reverse of loadRows, so the load may not depend
    // on the page arriving first. The amount 1234.5 is padded to two decimals, "1234.50".
    h.lastSummary().reply.setValue(costEntrySummary(1234.5));
    h.lastPage().reply.setValue(costEntryPage({"1"}, 1));
    QVERIFY(awaitOutcome(std::move(task)).done);
    QVERIFY(!c.isLoading() && !c.isSummaryLoading());
    QCOMPARE(c.summaryText(), QStringLiteral("1234.50"));
}

void TestDesktopProjectCostEntryListController::pageAndSummaryShareOneStamp()
{
    Harness h;
    auto &c = *h.controller;
    auto march = c.query();
    march.payeeName = QStringLiteral("三月");
    auto april = c.query();
    april.payeeName = QStringLiteral("四月");
    auto first = c.applyQuery(march);
    // Both calls are kept now, because lastPage() and lastSummary() return the calls of the second
    // query as soon as it is applied.
    auto firstPage = h.lastPage();
    auto firstSummary = h.lastSummary();
    auto second = c.applyQuery(april);
    QCOMPARE(valueOf(h.lastSummary().query, "payeeName"), QStringLiteral("四月"));

    // The newer page lands; the older summary arriving before the newer one is dropped.
    h.lastPage().reply.setValue(costEntryPage({"4"}, 1));
    firstSummary.reply.setValue(costEntrySummary(999));
    // Dropping the stale 999 must not end the wait for the newer summary either: the flag stays up
    // and the text stays "0.00" until the 40 arrives.
    QVERIFY(c.isSummaryLoading());
    QCOMPARE(c.summaryText(), QStringLiteral("0.00"));
    h.lastSummary().reply.setValue(costEntrySummary(40));
    // The older page arriving last changes nothing either.
    firstPage.reply.setValue(costEntryPage({"3"}, 1));
    // The overtaken task has to finish too, although its replies were ignored.
    QVERIFY(awaitOutcome(std::move(first)).done);
    QVERIFY(awaitOutcome(std::move(second)).done);
    QCOMPARE(c.rows().size(), 1);
    QCOMPARE(c.rows()[0].costEntryId, QStringLiteral("4"));
    QCOMPARE(c.summaryText(), QStringLiteral("40.00"));
    QVERIFY(!c.isLoading() && !c.isSummaryLoading());
}

void TestDesktopProjectCostEntryListController::failedPageKeepsRowsAndTakesTheSummary()
{
    Harness h;
    h.loadPage({"1", "2"}, 2);
    auto &c = *h.controller;
    auto task = c.load();
    // The failure sits in the reply's envelope, so the error text carries code 500 and a null
    // statusCode.
    h.lastPage().reply.setValue(Json{{"code", 500}, {"msg", "坏了"}});
    // A string amount is read as well as a number, and "88.8" is shown as "88.80".
    h.lastSummary().reply.setValue(costEntrySummary("88.8"));
    awaitOutcome(std::move(task));
    QCOMPARE(c.rows().size(), 2);
    QCOMPARE(c.total(), 2);
    QCOMPARE(c.error(),
             std::optional<QString>(QStringLiteral("ApiException: 坏了 (statusCode: null, code: 500)")));
    QCOMPARE(c.summaryText(), QStringLiteral("88.80"));
    QVERIFY(!c.summaryError());

    // A summary that does not read as a decimal keeps the last good one.
    auto again = c.load();
    // This time the page succeeds and clears the earlier error while the summary fails, which
    // shows that the two errors are kept apart.
    h.lastPage().reply.setValue(costEntryPage({"1"}, 1));
    h.lastSummary().reply.setValue(costEntrySummary("1,234.00"));
    awaitOutcome(std::move(again));
    QVERIFY(!c.error());
    QCOMPARE(c.summaryText(), QStringLiteral("88.80"));
    QCOMPARE(c.summaryError(),
             std::optional<QString>(
                 QStringLiteral("ApiException: 个人成本录入汇总响应格式异常 (statusCode: null, code: 200)")));
}

void TestDesktopProjectCostEntryListController::sortCyclesThroughUnsorted()
{
    Harness h;
    // Starts on page 3, so the return to page 1 on sorting can be seen.
    h.loadPage({"1"}, 30, 3);
    auto &c = *h.controller;
    // Three toggles need six replies. They are taken in the order the requests go out, so each
    // page reply has to stand before its summary reply.
    h.fake->queuedGets[QStringLiteral("*")] = {costEntryPage({"1"}, 30), costEntrySummary(1),
                                               costEntryPage({"1"}, 30), costEntrySummary(1),
                                               costEntryPage({"1"}, 30), costEntrySummary(1)};
    // The empty string is the third step, where the sort is removed and the column is cleared
    // along with the direction.
    const QStringList directions{QStringLiteral("ascending"), QStringLiteral("descending"), QString()};
    for (const QString &direction : directions) {
        awaitOutcome(c.toggleSort(QStringLiteral("costAmount")));
        QCOMPARE(c.query().isAsc, direction);
        QCOMPARE(c.query().orderByColumn, direction.isEmpty() ? QString() : QStringLiteral("costAmount"));
        QCOMPARE(c.query().pageNum, 1);
        QCOMPARE(valueOf(h.lastPage().query, "pageNum"), QStringLiteral("1"));
    }
    // An unsorted query leaves both parameters out instead of sending them blank.
    QCOMPARE(valueOf(h.lastPage().query, "orderByColumn"), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(h.lastPage().query, "isAsc"), QStringLiteral("<absent>"));

    // Another column starts ascending again.
    h.fake->queuedGets[QStringLiteral("*")] = {costEntryPage({"1"}, 30), costEntrySummary(1)};
    awaitOutcome(c.toggleSort(QStringLiteral("costDate")));
    QCOMPARE(c.query().orderByColumn, QStringLiteral("costDate"));
    QCOMPARE(c.query().isAsc, QStringLiteral("ascending"));
}

void TestDesktopProjectCostEntryListController::sortRefusesOtherColumns()
{
    Harness h;
    h.loadPage({"1"}, 1);
    auto &c = *h.controller;
    const auto before = c.query();
    const qsizetype requests = h.fake->gets.size();
    // The refusal arrives through the task and is not thrown by the call itself, so awaitOutcome
    // can collect it.
    const auto refused = awaitOutcome(c.toggleSort(QStringLiteral("payeeName")));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("不支持的成本录入排序字段"));
    // The message alone does not tell the type, so the error is thrown again to check that it is
    // an ArgumentError naming "column".
    try {
        std::rethrow_exception(refused.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.name(), QStringLiteral("column"));
    } catch (...) {
        QFAIL("not an argument error");
    }
    QCOMPARE(c.query(), before);
    QCOMPARE(h.fake->gets.size(), requests);
}

void TestDesktopProjectCostEntryListController::deleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("whileLoading");
    QTest::newRow("not on the page") << QStringList{"9"} << false;
    QTest::newRow("paid credit entry") << QStringList{"2"} << false;
    // Id 1 goes along with the locked id 3: one id that fails the check refuses the whole batch,
    // and no DELETE is sent for the other one.
    QTest::newRow("credit entry applied for") << QStringList{"1", "3"} << false;
    QTest::newRow("no ids") << QStringList{} << false;
    QTest::newRow("while loading") << QStringList{"1"} << true;
}

void TestDesktopProjectCostEntryListController::deleteRefusals()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, whileLoading);
    Harness h;
    // Row 2 is a paid credit entry. Row 3 is still unpaid but has "88" as its last value, which is
    // enough to lock it.
    h.loadRows(Json::array({costEntryRow("1"), costEntryRow("2", "credit", "paid"),
                            costEntryRow("3", "credit", "unpaid", "88")}),
               3);
    auto &c = *h.controller;
    // Holds the unanswered load for the rest of the test, so the controller is still loading when
    // the delete is asked for.
    std::optional<QCoro::Task<void>> loading;
    if (whileLoading) {
        loading.emplace(c.load());
    }
    // A single id goes through remove; an empty list or several ids go through removeMany, so both
    // entries are covered by the same checks.
    const auto refused = awaitOutcome(ids.size() == 1 ? c.remove(ids.front()) : c.removeMany(ids));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("当前无法删除，请刷新后重试"));
    QVERIFY(h.fake->deletes.isEmpty());
    QCOMPARE(c.rows().size(), 3);
    QVERIFY(!c.isDeleting());
}

void TestDesktopProjectCostEntryListController::deleteStepsBackAPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("onPage");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<qint64>("totalAfter");
    // With ten rows a page, 21 rows reach page 3. After the delete 20 remain, which fill two
    // pages, so the page steps back to 2.
    QTest::newRow("only row of page 3")
        << 3 << QStringList{"21"} << QStringList{"21"} << qint64(21) << 2 << qint64(20);
    // Id 1 is given twice but counts once: 5 minus the two different ids leaves 3.
    QTest::newRow("two of five") << 1 << QStringList{"1", "2", "3"} << QStringList{"1", "2", "1"} << qint64(5)
                                 << 1 << qint64(3);
    // 1 minus 3 would be negative; the total stops at 0 and the page at 1.
    QTest::newRow("more ids than the total")
        << 1 << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"} << qint64(1) << 1 << qint64(0);
}

void TestDesktopProjectCostEntryListController::deleteStepsBackAPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, onPage);
    QFETCH(QStringList, deleted);
    QFETCH(qint64, total);
    Harness h;
    h.loadPage(onPage, total, page);
    auto &c = *h.controller;
    // With the DELETE reply queued, the delete is answered within the call and the task then waits
    // for the reload. That is why the new total and page can be checked before awaiting it.
    h.fake->queuedDeletes.append(Json{{"code", 200}});
    const qsizetype summaries = h.fake->getsOf(costEntrySummaryPath).size();
    auto task = deleted.size() == 1 ? c.remove(deleted.front()) : c.removeMany(deleted);
    QVERIFY(c.isDeleting());
    QCOMPARE(h.fake->deletes.size(), 1);
    QTEST(c.total(), "totalAfter");
    QTEST(c.query().pageNum, "pageAfter");
    // The reload asks for the page and the summary of the query it ends on.
    QCOMPARE(h.fake->getsOf(costEntrySummaryPath).size(), summaries + 1);
    QCOMPARE(valueOf(h.lastPage().query, "pageNum"), QString::number(c.query().pageNum));
    QCOMPARE(h.lastSummary().query, h.lastPage().query);
    // Loads wait for the delete to end.
    const qsizetype requests = h.fake->gets.size();
    // A load asked for during the delete ends without sending a request, so awaiting it here does
    // not hang.
    awaitOutcome(c.load());
    QCOMPARE(h.fake->gets.size(), requests);

    // The total of the reload replaces the one counted locally; in the "two of five" case it goes
    // from 3 to 20.
    h.lastPage().reply.setValue(costEntryPage({"11"}, 20));
    h.lastSummary().reply.setValue(costEntrySummary(7));
    const auto outcome = awaitOutcome(std::move(task));
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(!c.isDeleting());
    QCOMPARE(c.total(), 20);
    QCOMPARE(c.summaryText(), QStringLiteral("7.00"));
}

void TestDesktopProjectCostEntryListController::failedDeleteKeepsTheRows()
{
    Harness h;
    // Page 2 holds the last two of 12 rows. A successful delete would leave 10 and step back to
    // page 1, so an unchanged page shows that nothing was counted down early.
    h.loadPage({"1", "2"}, 12, 2);
    auto &c = *h.controller;
    h.fake->queuedDeletes.append(Json{{"code", 500}, {"msg", "已进入付款流程"}});
    const qsizetype requests = h.fake->gets.size();
    const auto failed = awaitOutcome(c.removeMany({QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(failureMessage(failed.error), QStringLiteral("已进入付款流程"));
    QCOMPARE(c.rows().size(), 2);
    QCOMPARE(c.total(), 12);
    QCOMPARE(c.query().pageNum, 2);
    QVERIFY(!c.isDeleting());
    QCOMPARE(h.fake->gets.size(), requests);
}

void TestDesktopProjectCostEntryListController::costTypeOptionsFailQuietly()
{
    Harness h;
    auto &c = *h.controller;
    // The first reply fills the options and the second fails, so the failing load has something to
    // clear.
    h.fake->queuedGets[QStringLiteral("*")] = {
        JsonText::parse(
            R"({"code":200,"data":[{"typeId":3,"typeName":"材料","entryType":"project_payment"}]})"),
        JsonText::parse(R"({"code":500,"msg":"坏了"})")};
    awaitOutcome(c.loadCostTypeOptions());
    QCOMPARE(c.costTypeOptions().size(), 1);
    const int before = h.notifications;
    const auto failed = awaitOutcome(c.loadCostTypeOptions());
    // The failure does not reach the caller or error(); it shows only as an emptied option list
    // with a single notification.
    QVERIFY(failed.done && !failed.error);
    QVERIFY(c.costTypeOptions().isEmpty());
    QCOMPARE(h.notifications, before + 1);
    QVERIFY(!c.error());
}

void TestDesktopProjectCostEntryListController::nothingChangesAfterDispose()
{
    Harness h;
    auto &c = *h.controller;
    // Both tasks are left without replies, so they are still waiting when the controller is
    // disposed.
    auto loading = c.load();
    auto options = c.loadCostTypeOptions();
    // A blank detail id changes nothing.
    const int before = h.notifications;
    awaitOutcome(c.loadDetail(QStringLiteral("  ")));
    QCOMPARE(h.notifications, before);

    c.dispose();
    // Counted after dispose(), so a notification sent by dispose() itself would not be held
    // against the late replies.
    const int disposedAt = h.notifications;
    // The options request is not on the list path, so it gets a summary reply as well. Its content
    // does not matter, as nothing may be taken over after dispose().
    for (CostEntryListFake::Call &call : h.fake->gets) {
        call.reply.setValue(call.path == costEntryListPath ? costEntryPage({"1"}, 1) : costEntrySummary(5));
    }
    // Awaiting both lets the resumed tasks run to their end before the state is compared.
    awaitOutcome(std::move(loading));
    awaitOutcome(std::move(options));
    QCOMPARE(h.notifications, disposedAt);
    QVERIFY(c.rows().isEmpty());
    QCOMPARE(c.summaryText(), QStringLiteral("0.00"));
}

// The test class is declared in a source file, so the generated moc code has to be included below
// for its Q_OBJECT parts to link.
APP_TEST_MAIN(TestDesktopProjectCostEntryListController)
#include "test_desktop_project_cost_entry_list_controller.moc"
