/*
 * Checks the state of the payable ledger controller while its reads are held open, so that a test
 * decides when and in which order the answers arrive. HeldLedger joins the held reads to a
 * controller through the API and the repository. A test starts a load, looks at the busy flags,
 * answers or fails the reads by route name, and then waits for the task. Reads waiting on the same
 * route are answered oldest first, and the tests for overtaken work depend on that order. The
 * thread running through them is that an answer may change the state only while the request behind
 * it is still the current one.
 */
#include "features/payables_receivables/desktop_project_payable_controller.h"

#include "held_payable_reads.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A ledger controller over reads the test answers itself.
struct HeldLedger
{
    // Must stay declared before the controller: members are initialised in declaration order, and
    // the controller's initialiser uses this pointer.
    std::shared_ptr<HeldPayableReads> reads = std::make_shared<HeldPayableReads>();
    std::unique_ptr<DesktopProjectPayableController> controller =
        std::make_unique<DesktopProjectPayableController>(std::make_shared<DesktopProjectPayableRepository>(
            DesktopProjectPayableApi(HeldPayableReads::operationsOf(reads))));

    // The loaded rows as their record keys in order, so a page can be compared with a plain list
    // of texts.
    QStringList keys() const
    {
        QStringList keys;
        for (const DesktopProjectPayableRow &row : controller->rows()) {
            keys.append(row.recordKey);
        }
        return keys;
    }
};

// Several rounds are run because one handled event may post the next. It serves before checks that
// a stale answer changed nothing, where the state itself gives no sign to wait for.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace

// The ledger's state: page and totals under one stamp with their failures apart, the summary reload
// that a newer load wins over, the sort cycle and the records of the selected row.
class TestProjectPayableController : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheCurrentYear();
    void keepsPageAndTotalsApart();
    void dropsAnOverTakenLoad();
    void losesASummaryReloadToANewerLoad();
    void cyclesTheSort_data();
    void cyclesTheSort();
    void refusesAnUnknownColumn();
    void dropsTheRecordsOfAnotherRow();
    void dropsEverythingOnceDisposed();
};

void TestProjectPayableController::startsWithTheCurrentYear()
{
    HeldLedger ledger;
    const DesktopProjectPayableQuery &query = ledger.controller->query();
    const QString year = QString::number(QDate::currentDate().year());
    // The range covers the whole year: in 2026 it runs from 2026-01-01 00:00:00 to 2026-12-31
    // 23:59:59. An unset bound becomes an empty text here and fails the comparison.
    QCOMPARE(query.beginTime.value_or(QString()), year + QStringLiteral("-01-01 00:00:00"));
    QCOMPARE(query.endTime.value_or(QString()), year + QStringLiteral("-12-31 23:59:59"));
    QCOMPARE(query.orderByColumn + QLatin1Char(' ') + query.isAsc, QStringLiteral("businessDate descending"));
    // Before the first answer the totals show "0" rather than an empty text.
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("0"));
}

// Runs three loads on one controller, each starting from what the one before left behind: one that
// succeeds, one whose page fails and one whose summary fails.
void TestProjectPayableController::keepsPageAndTotalsApart()
{
    HeldLedger ledger;
    auto first = ledger.controller->load();
    // Both flags are up as soon as load returns, before either read has an answer.
    QVERIFY(ledger.controller->isLoading());
    QVERIFY(ledger.controller->isSummaryLoading());
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"1", "2"}));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("20"));
    QVERIFY(waitForTask(first));
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    QCOMPARE(ledger.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // A failed page keeps the rows; its totals still come.
    auto second = ledger.controller->load();
    ledger.reads->fail(QStringLiteral("list"), QStringLiteral("列表超时"));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("30"));
    QVERIFY(waitForTask(second));
    QCOMPARE(ledger.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(ledger.controller->error().value_or(QString()),
             QStringLiteral("ApiException: 列表超时 (statusCode: null, code: 500)"));
    // The totals move from 20 to 30 although the page of the same load failed.
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("30"));
    QVERIFY(!ledger.controller->summaryError());

    // A failed summary keeps the totals and shows apart.
    auto third = ledger.controller->load();
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"3"}));
    ledger.reads->fail(QStringLiteral("summary"), QStringLiteral("汇总超时"));
    QVERIFY(waitForTask(third));
    // The new page replaces rows 1 and 2, and its success also clears the error left by the second
    // load.
    QCOMPARE(ledger.keys(), QStringList{QStringLiteral("3")});
    QVERIFY(!ledger.controller->error());
    // Still the 30 from the second load, since the third brought no totals.
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("30"));
    QCOMPARE(ledger.controller->summaryError().value_or(QString()),
             QStringLiteral("ApiException: 汇总超时 (statusCode: null, code: 500)"));
}

// Two queries are applied back to back, which leaves two reads waiting on each route. The first
// pair of answers belongs to the overtaken query, the second pair to the current one.
void TestProjectPayableController::dropsAnOverTakenLoad()
{
    HeldLedger ledger;
    DesktopProjectPayableQuery query = ledger.controller->query();
    query.payeeName = QStringLiteral("甲");
    auto first = ledger.controller->applyQuery(query);
    query.payeeName = QStringLiteral("乙");
    auto second = ledger.controller->applyQuery(query);
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"old"}));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("1"));
    settle();
    // The stale answers neither show their rows nor end the busy state, because the flag now
    // belongs to the newer load.
    QVERIFY(ledger.controller->isLoading());
    QVERIFY(ledger.keys().isEmpty());
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"new"}));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("2"));
    QVERIFY(waitForTask(second));
    QCOMPARE(ledger.keys(), QStringList{QStringLiteral("new")});
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("2"));
    QVERIFY(!ledger.controller->isLoading());
    QVERIFY(!ledger.controller->isSummaryLoading());
}

void TestProjectPayableController::losesASummaryReloadToANewerLoad()
{
    HeldLedger ledger;
    auto reload = ledger.controller->reloadSummary();
    // A summary reload raises only its own flag, so the page does not appear busy.
    QVERIFY(ledger.controller->isSummaryLoading());
    QVERIFY(!ledger.controller->isLoading());
    auto load = ledger.controller->load();
    // The reload's answer comes first, and no longer counts.
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("5"));
    // The overtaken reload still finishes its task; it is only its answer that is discarded, so
    // whoever waits for it is not left hanging.
    QVERIFY(waitForTask(reload));
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("0"));
    // The flag stays up for the summary read of the load, which has no answer yet.
    QVERIFY(ledger.controller->isSummaryLoading());
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"1"}));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("6"));
    QVERIFY(waitForTask(load));
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("6"));
    // A reload on its own counts.
    auto alone = ledger.controller->reloadSummary();
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("7"));
    QVERIFY(waitForTask(alone));
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("7"));
    QVERIFY(!ledger.controller->isSummaryLoading());
}

// The cycle has three steps: ascending, descending, unsorted. Four clicks therefore end where one
// click does.
void TestProjectPayableController::cyclesTheSort_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("sort");
    QTest::newRow("once") << 1 << QStringLiteral("remark ascending");
    QTest::newRow("twice") << 2 << QStringLiteral("remark descending");
    // A lone blank is the separator between an empty column and an empty direction.
    QTest::newRow("three times") << 3 << QStringLiteral(" ");
    QTest::newRow("four times") << 4 << QStringLiteral("remark ascending");
}

void TestProjectPayableController::cyclesTheSort()
{
    QFETCH(int, clicks);
    QFETCH(QString, sort);
    HeldLedger ledger;
    // The controller starts out sorted by businessDate descending, so the sort is cleared first to
    // let the clicks begin from no sort.
    DesktopProjectPayableQuery unsorted = ledger.controller->query();
    unsorted.orderByColumn.clear();
    unsorted.isAsc.clear();
    // Starting on page 3 makes the return to page 1 visible; on page 1 the check in the loop would
    // prove nothing.
    unsorted.pageNum = 3;
    auto applied = ledger.controller->applyQuery(unsorted);
    for (int click = 0; click < clicks; ++click) {
        // The query changes as soon as toggleSort is called, so it can be checked while the reads
        // stay unanswered.
        auto sorted = ledger.controller->toggleSort(QStringLiteral("remark"));
        QCOMPARE(ledger.controller->query().pageNum, 1);
    }
    QCOMPARE(ledger.controller->query().orderByColumn + QLatin1Char(' ') + ledger.controller->query().isAsc,
             sort);
}

void TestProjectPayableController::refusesAnUnknownColumn()
{
    HeldLedger ledger;
    // A copy, not a reference: a reference would follow the controller's query and make the
    // comparison below hold whatever happened.
    const DesktopProjectPayableQuery before = ledger.controller->query();
    // supplierName exists as a filter but is not accepted as a sort column.
    const Outcome<void> sorted = awaitOutcome(ledger.controller->toggleSort(QStringLiteral("supplierName")));
    QCOMPARE(failureOf(sorted.error), QStringLiteral("argument: 不支持的挂账明细排序字段"));
    QVERIFY(ledger.controller->query() == before);
    // The column is checked before any read starts, so a refused sort leaves no request behind.
    QVERIFY(ledger.reads->reads.isEmpty());
}

void TestProjectPayableController::dropsTheRecordsOfAnotherRow()
{
    HeldLedger ledger;
    DesktopProjectPayableRow a;
    a.recordKey = QStringLiteral("A");
    DesktopProjectPayableRow b;
    b.recordKey = QStringLiteral("B");
    ledger.controller->selectRow(a);
    auto recordsA = ledger.controller->loadPaymentRecords();
    QVERIFY(ledger.controller->isRecordsLoading());
    ledger.controller->selectRow(b);
    // Selecting another row ends the busy state at once, although the read for A is still open.
    QVERIFY(!ledger.controller->isRecordsLoading());
    // The answer for A arrives while B is selected. Its task finishes, but the records must not
    // appear under B.
    ledger.reads->answer(QStringLiteral("payment-records"),
                         {{"code", 200}, {"data", {{{"paymentAmount", "1"}, {"createByName", "A 的"}}}}});
    QVERIFY(waitForTask(recordsA));
    QVERIFY(ledger.controller->paymentRecords().isEmpty());
    auto recordsB = ledger.controller->loadPaymentRecords();
    ledger.reads->answer(QStringLiteral("payment-records"),
                         {{"code", 200}, {"data", {{{"paymentAmount", "2"}, {"createByName", "B 的"}}}}});
    QVERIFY(waitForTask(recordsB));
    QCOMPARE(ledger.controller->paymentRecords().size(), qsizetype(1));
    // The same record key again keeps what was loaded.
    ledger.controller->selectRow(b);
    // On an empty list value(0) returns a default record, so a lost list fails the comparison
    // instead of stopping the run as at(0) would.
    QCOMPARE(ledger.controller->paymentRecords().value(0).createByName, QStringLiteral("B 的"));
    // Clearing the selection also drops the records that were loaded for it.
    ledger.controller->clearSelectedRow(false);
    QVERIFY(!ledger.controller->selectedRow());
    QVERIFY(ledger.controller->paymentRecords().isEmpty());
}

// The controller object lives on after dispose, so late answers still reach it and must leave rows
// and totals as they were.
void TestProjectPayableController::dropsEverythingOnceDisposed()
{
    HeldLedger ledger;
    auto load = ledger.controller->load();
    int changes = 0;
    // Connected after load has started, so the count covers only what is signalled from here on,
    // dispose included.
    QObject::connect(ledger.controller.get(), &ChangeNotifier::changed, [&changes] { ++changes; });
    ledger.controller->dispose();
    ledger.reads->answer(QStringLiteral("list"), payablePageBody({"1"}));
    ledger.reads->answer(QStringLiteral("summary"), payableSummaryBody("9"));
    QVERIFY(waitForTask(load));
    QVERIFY(ledger.keys().isEmpty());
    QCOMPARE(ledger.controller->summary().totalPayableAmount, QStringLiteral("0"));
    // Nothing answers this load, yet its task has to finish, so a disposed controller may not wait
    // for a read.
    auto again = ledger.controller->load();
    QVERIFY(waitForTask(again));
    QCOMPARE(changes, 0);
}

APP_TEST_GUILESS_MAIN(TestProjectPayableController)
#include "test_project_payable_controller.moc"
