/*
 * Drives the desktop inventory controller against a fake repository and pins down how its summary
 * and ledger lists page, sort, filter, reset, fail and shut down. A test starts a load, which
 * leaves a call waiting in the repository, then answers or fails that call by hand and checks the
 * controller at once, without an event loop in between. Answers go to the oldest waiting call of a
 * list, so the order of the answer lines decides which load gets which reply. The clock is fixed
 * for each test because the controller's default time range is the current year.
 */
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "features/inventory/desktop_inventory_controller.h"

#include "fake_inventory_repository.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Gives a test its own repository and controller, so no waiting call or loaded row passes from one
// test to the next. The repository must be declared before the controller, since members are
// initialised in that order and the controller's initialiser reads it.
struct ListStateWorld
{
    std::shared_ptr<FakeInventoryRepository> repository = std::make_shared<FakeInventoryRepository>();
    DesktopInventoryController controller{repository};
    // Counts the controller's change signals. Tests compare it with an earlier reading, so signals
    // from setting up do not matter.
    int changes = 0;

    ListStateWorld()
    {
        // The lambda keeps the address of this object, so a world must stay where it was built.
        QObject::connect(&controller, &ChangeNotifier::changed, &controller, [this] { ++changes; });
    }

    // Both lists loaded once: ledger rows 1..10 of 40, summary rows 1..10 of 30.
    void loadBoth()
    {
        // One refresh queues a read for each list, so both answers below are needed before the
        // lists count as loaded.
        auto load = controller.refresh();
        // The arguments are the first row's number, the number of rows and the total. Rows 1 to 10
        // of 30 leave further pages to turn to.
        repository->answerSummaries(1, 10, 30);
        repository->answerLedgers(1, 10, 40);
    }

    // Keeps the order in which the controller holds the rows, so a comparison checks the order as
    // well as the content.
    QStringList ledgerIds() const
    {
        QStringList ids;
        for (const DesktopInventoryLedger &row : controller.ledgers()) {
            ids.append(row.id);
        }
        return ids;
    }
};

// Sets the name, operation, approval status and both times, so a test can see that each value it
// checks reached the query.
DesktopInventoryFilter chosenFilter()
{
    DesktopInventoryFilter filter;
    // The spaces around the name are deliberate: the filter and the queries are expected to carry
    // it trimmed.
    filter.materialName = QStringLiteral("  钢管 ");
    filter.operation = DesktopInventoryOperation::outbound;
    filter.approvalStatus = DesktopInventoryApprovalStatus::rejected;
    filter.beginTime = QStringLiteral("2026-03-01 00:00:00");
    filter.endTime = QStringLiteral("2026-03-31 23:59:59");
    return filter;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which then runs once per
// row.
class TestInventoryListState final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newControllerHoldsTheYearUnapplied();
    void resets_data();
    void resets();
    void applyFilterDropsEveryReplyInFlight_data();
    void applyFilterDropsEveryReplyInFlight();
    void pageBeyondTheLastMovesToIt();
    void emptyTotalOnPageOneStays();
    void newPageSizeGoesToPageOne();
    void laterPageChangeWins();
    void failedRefreshKeepsTheRows_data();
    void failedRefreshKeepsTheRows();
    void nothingChangesAfterDispose();
    void detailMustBeTheRowAskedFor();
    void sortStartsAtPageOne();
};

// Runs before each test and each data row, and so before any controller is built. Mid-June 2026
// makes the default range run from 2026-01-01 to 2026-12-31.
void TestInventoryListState::init()
{
    AppClock::setSource([] { return QDateTime(QDate(2026, 6, 15), QTime(9, 30)); });
}

// Runs after a failed test too, so the fixed clock cannot leak into the next one.
void TestInventoryListState::cleanup()
{
    AppClock::resetSource();
}

// The year is shown in the filter from the start but is not sent until a filter is applied or
// reset; the first read goes out without times and without sorting.
void TestInventoryListState::newControllerHoldsTheYearUnapplied()
{
    ListStateWorld world;
    QCOMPARE(world.controller.filter().beginTime,
             std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(world.controller.filter().endTime,
             std::optional<QString>(QStringLiteral("2026-12-31 23:59:59")));
    auto load = world.controller.refreshLedgers();
    QCOMPARE(world.repository->ledgerCalls.size(), std::size_t(1));
    const InventoryLedgerQuery &query = world.repository->ledgerCalls.front().query;
    // The count catches a time or sort parameter that is sent although it is unset.
    QCOMPARE(query.toQueryParameters().size(), 5);
    QVERIFY(!query.beginTime && !query.endTime);
    QVERIFY(query.orderByColumn.isEmpty() && query.isAsc.isEmpty());
    // Refreshing the ledger alone must not read the summary.
    QVERIFY(world.repository->summaryCalls.empty());
}

void TestInventoryListState::resets_data()
{
    QTest::addColumn<bool>("ledgerOnly");
    QTest::newRow("both lists") << false;
    QTest::newRow("the ledger alone") << true;
}

// Starts from page 3 so that the return to page 1 is visible, then checks that a reset sends the
// year and the default sorting, which a new controller leaves out.
void TestInventoryListState::resets()
{
    QFETCH(bool, ledgerOnly);
    ListStateWorld world;
    world.loadBoth();
    auto paged = world.controller.changeLedgerPage(3, 10);
    // Page 3 at ten rows a page starts at row (3 - 1) * 10 + 1 = 21.
    world.repository->answerLedgers(21, 10, 40);
    QCOMPARE(world.controller.ledgerPage(), 3);
    auto reset = ledgerOnly ? world.controller.resetLedgerFilter() : world.controller.resetFilter();
    // The earlier calls have been answered, so the one still waiting belongs to the reset.
    QCOMPARE(world.repository->ledgerCalls.size(), std::size_t(1));
    // This refers into the waiting call, so it must be read before answerLedgers below takes that
    // call away.
    const InventoryLedgerQuery &query = world.repository->ledgerCalls.front().query;
    QCOMPARE(query.orderByColumn, QStringLiteral("createTime"));
    QCOMPARE(query.isAsc, QStringLiteral("descending"));
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.beginTime, std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(query.endTime, std::optional<QString>(QStringLiteral("2026-12-31 23:59:59")));
    // Resetting the ledger alone starts no summary read, although it does empty the summary rows.
    QCOMPARE(world.repository->summaryCalls.size(), std::size_t(ledgerOnly ? 0 : 1));
    QCOMPARE(world.controller.stockPage(), 1);
    if (ledgerOnly) {
        // The summary of this controller stays empty until it is read again.
        QVERIFY(world.controller.summaries().isEmpty());
        QCOMPARE(world.controller.summaryTotal(), qint64(0));
    }
    // A total of 12 in place of the earlier 40 shows that the controller took this reply.
    world.repository->answerLedgers(1, 10, 12);
    QCOMPARE(world.controller.sortColumn(), QStringLiteral("createTime"));
    QCOMPARE(world.controller.sortDirection(), QStringLiteral("descending"));
    QCOMPARE(world.controller.ledgerTotal(), qint64(12));
}

void TestInventoryListState::applyFilterDropsEveryReplyInFlight_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("with reload") << true;
    QTest::newRow("without reload") << false;
}

// Applying a filter empties both lists at once and makes the replies of earlier reads worthless,
// whether or not it starts new reads itself.
void TestInventoryListState::applyFilterDropsEveryReplyInFlight()
{
    QFETCH(bool, reload);
    ListStateWorld world;
    world.loadBoth();
    // Left unanswered on purpose: its two calls are at the front of the queues when the filter is
    // applied.
    auto inFlight = world.controller.refresh();
    auto applied = world.controller.applyFilter(chosenFilter(), reload);
    QVERIFY(world.controller.summaries().isEmpty());
    QVERIFY(world.controller.ledgers().isEmpty());
    QCOMPARE(world.controller.summaryTotal(), qint64(0));
    QCOMPARE(world.controller.ledgerTotal(), qint64(0));
    QCOMPARE(world.controller.filter().materialName, QStringLiteral("钢管"));
    // The replies of the refresh change nothing.
    world.repository->answerSummaries(50, 3, 3);
    // Taking the refresh's calls off the queues leaves just those the filter started. Rows from 50
    // with a total of 3 would be easy to spot if they got through.
    world.repository->answerLedgers(50, 3, 3);
    QVERIFY(world.controller.summaries().isEmpty());
    QVERIFY(world.controller.ledgers().isEmpty());
    QCOMPARE(world.controller.ledgerTotal(), qint64(0));
    QCOMPARE(world.repository->ledgerCalls.size(), std::size_t(reload ? 1 : 0));
    QCOMPARE(world.repository->summaryCalls.size(), std::size_t(reload ? 1 : 0));
    if (!reload) {
        // Nothing is being read now, so the dropped refresh must not leave either list marked as
        // loading.
        QVERIFY(!world.controller.isLoadingLedgers() && !world.controller.isLoadingSummary());
        // Without a reload the filter is only stored. This read lets both data rows share the
        // query checks below.
        auto ledgers = world.controller.refreshLedgers();
    }
    const InventoryLedgerQuery &query = world.repository->ledgerCalls.front().query;
    QCOMPARE(query.materialName, QStringLiteral("钢管"));
    QCOMPARE(query.operationType, QStringLiteral("outbound"));
    QCOMPARE(query.approveStatus, QStringLiteral("rejected"));
    QCOMPARE(query.beginTime, std::optional<QString>(QStringLiteral("2026-03-01 00:00:00")));
    QCOMPARE(query.pageNum, 1);
    if (reload) {
        // The summary is narrowed by the material name alone.
        QCOMPARE(world.repository->summaryCalls.front().query.materialName, QStringLiteral("钢管"));
        QCOMPARE(world.repository->summaryCalls.front().query.pageNum, 1);
    }
}

// A total that is too small for the page asked for moves the list to its last page, as when a
// remembered page is restored after rows have gone.
void TestInventoryListState::pageBeyondTheLastMovesToIt()
{
    ListStateWorld world;
    auto restored = world.controller.loadLedgers(5, 10, QString(), QString());
    QCOMPARE(world.repository->ledgerCalls.front().query.pageNum, 5);
    // 23 rows at ten a page make three pages, so page 5 does not exist and the list moves to page
    // 3.
    world.repository->answerLedgers(41, 10, 23);
    // The reply is discarded; page 3 is read with the total already known.
    QCOMPARE(world.repository->ledgerCalls.size(), std::size_t(1));
    QCOMPARE(world.repository->ledgerCalls.front().query.pageNum, 3);
    // Page and total already hold the corrected values while the rows stay empty and the second
    // read is waiting.
    QCOMPARE(world.controller.ledgerPage(), 3);
    QCOMPARE(world.controller.ledgerTotal(), qint64(23));
    QVERIFY(world.controller.ledgers().isEmpty());
    QVERIFY(world.controller.isLoadingLedgers());
    // The last page holds the remaining three rows, 21 to 23.
    world.repository->answerLedgers(21, 3, 23);
    QCOMPARE(world.ledgerIds(), (QStringList{"21", "22", "23"}));
    QVERIFY(!world.controller.isLoadingLedgers());
    // The summary moves alike.
    auto stock = world.controller.loadSummary(4, 10);
    // 12 rows at ten a page make two pages, so page 4 becomes page 2.
    world.repository->answerSummaries(31, 10, 12);
    QCOMPARE(world.repository->summaryCalls.front().query.pageNum, 2);
    world.repository->answerSummaries(11, 2, 12);
    QCOMPARE(world.controller.stockPage(), 2);
    QCOMPARE(world.controller.summaries().size(), 2);
}

// A total of 0 gives no last page to move to. The list must stay on page 1 and not read again, or
// an empty list would keep asking.
void TestInventoryListState::emptyTotalOnPageOneStays()
{
    ListStateWorld world;
    auto load = world.controller.refreshLedgers();
    world.repository->answerLedgers(1, 0, 0);
    QVERIFY(world.repository->ledgerCalls.empty());
    QCOMPARE(world.controller.ledgerPage(), 1);
    QVERIFY(world.controller.ledgers().isEmpty());
    QVERIFY(!world.controller.isLoadingLedgers());
}

void TestInventoryListState::newPageSizeGoesToPageOne()
{
    ListStateWorld world;
    auto fourth = world.controller.changeLedgerPage(4, 10);
    // With 80 rows, page 4 still exists at 20 rows a page. The move to page 1 below therefore
    // comes from the new size and not from the correction of a page beyond the last.
    world.repository->answerLedgers(31, 10, 80);
    auto wider = world.controller.changeLedgerPage(4, 20);
    QCOMPARE(world.repository->ledgerCalls.front().query.pageNum, 1);
    QCOMPARE(world.repository->ledgerCalls.front().query.pageSize, 20);
    auto stock = world.controller.changeStockPage(3, 50);
    QCOMPARE(world.repository->summaryCalls.front().query.pageNum, 1);
    QCOMPARE(world.repository->summaryCalls.front().query.pageSize, 50);
}

// Only the newest page read may fill the list, whatever order the replies come in.
void TestInventoryListState::laterPageChangeWins()
{
    ListStateWorld world;
    auto second = world.controller.changeLedgerPage(2, 10);
    auto third = world.controller.changeLedgerPage(3, 10);
    QCOMPARE(world.repository->ledgerCalls.size(), std::size_t(2));
    // The newer read answers last; the older one, answered first, is dropped.
    world.repository->answerLedgers(11, 10, 40);
    QVERIFY(world.controller.ledgers().isEmpty());
    // The dropped reply must not end the loading state, because the newer read is still waiting.
    QVERIFY(world.controller.isLoadingLedgers());
    world.repository->answerLedgers(21, 10, 40);
    QCOMPARE(world.ledgerIds().front(), QStringLiteral("21"));
    QVERIFY(!world.controller.isLoadingLedgers());
    QCOMPARE(world.controller.ledgerPage(), 3);
}

void TestInventoryListState::failedRefreshKeepsTheRows_data()
{
    QTest::addColumn<bool>("serviceRefusal");
    QTest::addColumn<QString>("error");
    QTest::newRow("the service's text") << true << "库存服务维护中";
    QTest::newRow("a state error") << false << "加载失败，请稍后重试";
}

// A failed read sets the error text and ends loading but leaves the ten rows in place. A service
// refusal shows its own text; a state error shows the general one, so its "x" never reaches the
// user.
void TestInventoryListState::failedRefreshKeepsTheRows()
{
    QFETCH(bool, serviceRefusal);
    QFETCH(QString, error);
    ListStateWorld world;
    world.loadBoth();
    auto refresh = world.controller.refreshLedgers();
    world.repository->failLedgers(serviceRefusal ? std::make_exception_ptr(ApiException(
                                                       QStringLiteral("库存服务维护中"), std::nullopt, 500))
                                                 : std::make_exception_ptr(StateError(QStringLiteral("x"))));
    QCOMPARE(world.controller.ledgerError(), std::optional<QString>(error));
    QCOMPARE(world.controller.ledgers().size(), 10);
    QVERIFY(!world.controller.isLoadingLedgers());
    // The next load clears the error.
    auto again = world.controller.retryLedgers();
    // The error is gone as soon as the retry starts, before any answer.
    QVERIFY(!world.controller.ledgerError());
}

// After dispose, late replies change no state and send no signal, and new requests do not reach
// the repository.
void TestInventoryListState::nothingChangesAfterDispose()
{
    ListStateWorld world;
    auto load = world.controller.refresh();
    world.controller.dispose();
    // Read after dispose, so a signal sent by dispose itself would not count against the replies.
    const int changes = world.changes;
    world.repository->answerSummaries(1, 10, 30);
    world.repository->answerLedgers(1, 10, 40);
    QCOMPARE(world.changes, changes);
    QVERIFY(world.controller.ledgers().isEmpty());
    QVERIFY(world.controller.summaries().isEmpty());
    auto after = world.controller.applyFilter(chosenFilter());
    auto paged = world.controller.changeLedgerPage(2, 10);
    // Both calls of the refresh were answered above, so a waiting call here could only come from
    // the filter or the page change.
    QVERIFY(world.repository->ledgerCalls.empty());
    QCOMPARE(world.changes, changes);
}

// A detail reply is checked against the id asked for. Asking for 7 and getting 8 ends in the
// general error and no detail.
void TestInventoryListState::detailMustBeTheRowAskedFor()
{
    ListStateWorld world;
    DesktopInventoryLedgerListController *ledgers = world.controller.ledgerList();
    auto other = ledgers->loadDetail(QStringLiteral("7"));
    InventoryLedgerVo row;
    row.ledgerId = QStringLiteral("8");
    world.repository->detailCalls.front().second.setValue(row);
    // The reply was set directly on the call, so the call must be removed by hand, or the next
    // front() would still be this one.
    world.repository->detailCalls.pop_front();
    QCOMPARE(ledgers->detailError(), std::optional<QString>(QStringLiteral("加载失败，请稍后重试")));
    QVERIFY(!ledgers->detail());
    // The same row is accepted once it is the one asked for, which shows that the id alone caused
    // the refusal.
    auto same = ledgers->loadDetail(QStringLiteral("8"));
    world.repository->detailCalls.front().second.setValue(row);
    QCOMPARE(ledgers->detailId(), std::optional<QString>(QStringLiteral("8")));
    QVERIFY(!ledgers->detailError());
}

// Sorting from page 2 goes back to page 1, since a page number means nothing in another order.
void TestInventoryListState::sortStartsAtPageOne()
{
    ListStateWorld world;
    world.loadBoth();
    auto paged = world.controller.changeLedgerPage(2, 10);
    world.repository->answerLedgers(11, 10, 40);
    const int changes = world.changes;
    auto sorted = world.controller.sortLedgers(QStringLiteral("quantity"), QStringLiteral("ascending"));
    const InventoryLedgerQuery &query = world.repository->ledgerCalls.front().query;
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.orderByColumn, QStringLiteral("quantity"));
    QCOMPARE(query.isAsc, QStringLiteral("ascending"));
    // Every change of the lists is announced by the desktop controller.
    QVERIFY(world.changes > changes);
    // The header cycle of the list itself runs through unsorted.
    DesktopInventoryLedgerListController *ledgers = world.controller.ledgerList();
    // Each read is answered before the next press, so that front() below is the read of the last
    // press.
    world.repository->answerLedgers(1, 10, 40);
    auto flipped = ledgers->setOrderBy(QStringLiteral("quantity"));
    world.repository->answerLedgers(1, 10, 40);
    // Starting from ascending, the second press on the same column ends the sorting, and the query
    // is back to the five parameters of a new controller.
    auto dropped = ledgers->setOrderBy(QStringLiteral("quantity"));
    QCOMPARE(world.repository->ledgerCalls.front().query.orderByColumn, QString());
    QCOMPARE(world.repository->ledgerCalls.front().query.toQueryParameters().size(), 5);
}

APP_TEST_GUILESS_MAIN(TestInventoryListState)
#include "test_inventory_list_state.moc"
