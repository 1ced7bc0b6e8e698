/*
 * Drives a receivable board controller against a stub service and checks both what the board holds
 * and which requests reached the service. Each test builds its own world, puts a board over that
 * world's repository, awaits one action at a time and then compares the board's getters with the
 * logged queries. The page and its totals settle separately, so tests that look at totals wait for
 * the summary flag after the page task. No state passes from one test to the next.
 */
#include "features/payables_receivables/desktop_receivable_controller.h"

#include "receivable_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Whether the task finished in time (it is kept until then).
bool boardTaskDone(QCoro::Task<void> task)
{
    return waitForTask(task);
}

// Without an exports repository the board gets a null one, which is enough here because no test
// exports. Callers declare the world before the board, so the board is destroyed first.
std::unique_ptr<DesktopReceivableController>
boardOver(const ReceivableWorld &world, std::shared_ptr<DesktopReceivableRepository> exports = nullptr)
{
    return std::make_unique<DesktopReceivableController>(std::move(exports), world.repository());
}

// Keeps the order of the rows, so comparing the list checks the sorting as well as the filtering.
QStringList idsOf(const DesktopReceivableController &board)
{
    QStringList ids;
    for (const DesktopReceivableRow &row : board.rows()) {
        ids.append(row.invoiceApplyId);
    }
    return ids;
}

// Everything the applications hold, whatever their year.
void openTheYears(DesktopReceivableController &board)
{
    // The board starts on the current year while the seeded applications have fixed dates, so
    // without this the expected rows would depend on the day of the run. A failing QVERIFY returns
    // from this helper only, not from the test that called it.
    QVERIFY(boardTaskDone(board.applyDateRange(std::nullopt, std::nullopt)));
}

} // namespace

// The board's state over the shared list controller: the totals the list reply
// carries or one summary read beside it, the per-issuer totals reckoned without
// the issuer and the amount scope, the sorts it admits, the issuer options and
// the selected row with its detail.
class TestReceivableController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and runs them in the order declared.
    void startsWithTheCurrentYear();
    void readsTheTotalsOnceBesideThePage();
    void takesTheTotalsTheListCarries();
    void reckonsTheIssuerTotalsWithoutIssuerAndScope();
    void keepsTheIssuerTotalsFailureApart();
    void refusesAnUnknownSort();
    void loadsTheIssuerOptions();
    void selectsARowWithItsDetail();
    void dropsEverythingOnceDisposed();
};

void TestReceivableController::startsWithTheCurrentYear()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    const DesktopReceivableQuery &query = board->query();
    const QString year = QString::number(QDate::currentDate().year());
    // Both bounds are full timestamps to the second: in 2026 they run from 2026-01-01 00:00:00 to
    // 2026-12-31 23:59:59. A missing bound becomes an empty string and fails the comparison.
    QCOMPARE(query.beginTime.value_or(QString()), year + QStringLiteral("-01-01 00:00:00"));
    QCOMPARE(query.endTime.value_or(QString()), year + QStringLiteral("-12-31 23:59:59"));
    QCOMPARE(query.orderByColumn + QLatin1Char(' ') + query.isAsc, QStringLiteral("createTime descending"));
    QCOMPARE(query.pageSize, 10);
    // Nothing has been loaded yet, so the totals must already read as zero and not as empty text.
    QCOMPARE(board->summary().invoiceAmount, QStringLiteral("0"));
    QVERIFY(board->summary().invoiceIssuerSummaries.isEmpty());
}

void TestReceivableController::readsTheTotalsOnceBesideThePage()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    openTheYears(*board);
    // The end of the page task does not vouch for the totals, so the event loop is run until the
    // summary read has settled as well.
    QVERIFY(QTest::qWaitFor([&] { return !board->isSummaryLoading(); }));
    QCOMPARE(idsOf(*board), (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                                         QStringLiteral("104")}));
    QCOMPARE(board->summary().invoiceAmount, QStringLiteral("5500.6"));
    QCOMPARE(board->issuerSummaries().size(), qsizetype(3));
    // One summary read per page load, with the page's query.
    QCOMPARE(world.routes->queries("summary").size(), std::size_t(1));
    QCOMPARE(joinedQuery(world.routes->queries("summary").back()),
             joinedQuery(world.routes->queries("list").back()));
}

void TestReceivableController::takesTheTotalsTheListCarries()
{
    ReceivableRoutesSeed seed = receivableTestSeed();
    // With the totals inside the list reply the board needs no read of its own, which the empty
    // summary log at the end confirms.
    seed.summaryInList = true;
    ReceivableWorld world(false, seed);
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    openTheYears(*board);
    QVERIFY(QTest::qWaitFor([&] { return !board->isSummaryLoading(); }));
    QCOMPARE(board->summary().receivedAmount, QStringLiteral("2200.0"));
    QVERIFY(world.routes->queries("summary").empty());
}

void TestReceivableController::reckonsTheIssuerTotalsWithoutIssuerAndScope()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    openTheYears(*board);
    // The first summary read has to be finished before the filters change, because the checks
    // below address the logged reads by position.
    QVERIFY(QTest::qWaitFor([&] { return !board->isSummaryLoading(); }));
    DesktopListControllerBase::StoredFilters filters;
    filters.insert(QStringLiteral("invoiceIssuerId"), QStringLiteral("12"));
    filters.insert(QStringLiteral("amountScope"), QStringLiteral("unreceived"));
    QVERIFY(boardTaskDone(board->applyFilters(filters)));
    QVERIFY(QTest::qWaitFor([&] { return !board->isSummaryLoading(); }));
    QCOMPARE(idsOf(*board), QStringList{QStringLiteral("102")});
    QCOMPARE(board->summary().invoiceAmount, QStringLiteral("800.0"));
    // The totals of the chosen issuer's board, then every issuer's without the
    // issuer and the scope.
    const std::vector<ServiceFields> reads = world.routes->queries("summary");
    // One read comes from opening the years and two from the filters. Unfiltered, a single reply
    // serves both the board and the issuer totals, so the extra read appears only once an issuer
    // or scope is set.
    QCOMPARE(reads.size(), std::size_t(3));
    QCOMPARE(valueOf(reads[1], QStringLiteral("invoiceIssuerId")), QStringLiteral("12"));
    QCOMPARE(valueOf(reads[2], QStringLiteral("invoiceIssuerId")), QStringLiteral("<absent>"));
    QCOMPARE(valueOf(reads[2], QStringLiteral("amountScope")), QStringLiteral("<absent>"));
    QCOMPARE(board->issuerSummaries().size(), qsizetype(3));
    // 4700.5 is more than the filtered total of 800.0, so this figure can only come from the read
    // without the issuer.
    QCOMPARE(board->issuerSummaries().front().invoiceAmount, QStringLiteral("4700.5"));
}

void TestReceivableController::keepsTheIssuerTotalsFailureApart()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    // The totals fail apart from the page, which stays.
    world.fixture.service.fault("GET", "/erp/finance/query/receivable/summary",
                                Fault::envelopeCode(500, "汇总服务不可用"));
    openTheYears(*board);
    QVERIFY(QTest::qWaitFor([&] { return !board->isSummaryLoading(); }));
    QVERIFY(!board->error());
    QCOMPARE(board->rows().size(), qsizetype(4));
    QVERIFY(board->summaryError().value_or(QString()).contains(QStringLiteral("汇总服务不可用")));
    // No wait on the loading flag is needed here, since the reload's own task ends with the totals
    // in place.
    QVERIFY(boardTaskDone(board->reloadSummary()));
    QVERIFY(!board->summaryError());
    QCOMPARE(board->summary().invoiceAmount, QStringLiteral("5500.6"));
}

void TestReceivableController::refusesAnUnknownSort()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    openTheYears(*board);
    // Counted after the opening load, so an unchanged count shows that the refused sort never
    // reached the service.
    const std::size_t reads = world.routes->queries("list").size();
    const Outcome<void> refused = awaitOutcome(board->setOrderBy(QStringLiteral("projectNames")));
    QCOMPARE(failureOf(refused.error), QStringLiteral("argument: 不支持的应收排序字段"));
    QCOMPARE(world.routes->queries("list").size(), reads);
    // A newly chosen column starts ascending, unlike the descending creation time the board opens
    // with, so application 104 comes first.
    QVERIFY(boardTaskDone(board->setOrderBy(QStringLiteral("invoiceAmount"))));
    QCOMPARE(board->query().orderByColumn + QLatin1Char(' ') + board->query().isAsc,
             QStringLiteral("invoiceAmount ascending"));
    QCOMPARE(idsOf(*board).front(), QStringLiteral("104"));
}

void TestReceivableController::loadsTheIssuerOptions()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    QVERIFY(boardTaskDone(board->loadIssuers()));
    QCOMPARE(board->issuers().size(), qsizetype(3));
    QVERIFY(!board->issuersError());
    // The issuer options are answered from this store and not from the receivable routes. Changing
    // it after a good load makes only the second load fail, and that failure is read from
    // issuersError while the task still finishes.
    world.store->change([](InvoiceApplyRoutesSeed &seed) {
        seed.replies["GET /erp/selector/invoiceIssuers"] = {{"code", 500}, {"msg", "主体服务不可用"}};
    });
    QVERIFY(boardTaskDone(board->loadIssuers()));
    QCOMPARE(board->issuersError().value_or(QString()).contains(QStringLiteral("主体服务不可用")), true);
}

void TestReceivableController::selectsARowWithItsDetail()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    openTheYears(*board);
    // A copy, because the same row is selected again further down, after the board's state has
    // moved on.
    const DesktopReceivableRow row = board->rows().front();
    QVERIFY(boardTaskDone(board->selectRow(row)));
    QCOMPARE(board->selectedRow()->invoiceApplyId, QStringLiteral("101"));
    QCOMPARE(board->detail()->invoiceApplyId, QStringLiteral("101"));
    // The kit's detail of an id selects that row of the page too.
    QVERIFY(boardTaskDone(board->loadDetail(QStringLiteral("103"))));
    QCOMPARE(board->selectedRow()->invoiceApplyId, QStringLiteral("103"));
    QCOMPARE(board->detail()->receiptStatus, QStringLiteral("all_received"));
    board->clearSelectedRow();
    QVERIFY(!board->selectedRow());
    QVERIFY(!board->detail());
    // A new query forgets the selection.
    QVERIFY(boardTaskDone(board->selectRow(row)));
    // Twenty rows a page still hold all four applications, so row 101 has not left the page; the
    // selection goes because the query changed.
    QVERIFY(boardTaskDone(board->changePage(1, 20)));
    QVERIFY(!board->selectedRow());
}

void TestReceivableController::dropsEverythingOnceDisposed()
{
    ReceivableWorld world;
    const std::unique_ptr<DesktopReceivableController> board = boardOver(world);
    // A QCoro task starts running when it is called, so dispose comes after the load has begun.
    // The task must still finish, but its rows must not be stored.
    auto loading = board->load();
    board->dispose();
    QVERIFY(waitForTask(loading));
    QVERIFY(board->rows().isEmpty());
    // A load started after dispose has to finish too, and leave the options empty.
    QVERIFY(boardTaskDone(board->loadIssuers()));
    QVERIFY(board->issuers().isEmpty());
}

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included after the class or
// its meta-object would be missing at link time.
APP_TEST_MAIN(TestReceivableController)
#include "test_receivable_controller.moc"
