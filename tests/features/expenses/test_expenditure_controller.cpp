/*
 * Runs the expenditure board's controller against a local service world and checks two sides of
 * each step: the state the controller shows and the requests the routes recorded. Tests often note
 * the number of "list" queries before an action and compare it afterwards, which catches a request
 * that should not have gone out as well as a missing one. The world's seed can be changed between
 * loads, so one test can see a reply go bad and recover. Calls are awaited through awaitOutcome,
 * except where a call must still be running or must throw at once.
 */
#include "core/errors.h"
#include "features/expenses/desktop_expenditure_controller.h"
#include "features/expenses/desktop_expenditure_invoice.h"

#include "expenditure_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The default codes of adoptedController. With them the controller asks for the cost types, which
// it does not do for an empty set or for admin_payment alone.
QSet<QString> costEntries()
{
    return {QStringLiteral("project_cost_entry"), QStringLiteral("production_report")};
}

// Joins the values in the order the query carries them, column first and direction second, as in
// "businessDate ascending". A query with neither field gives an empty text, which is how a cleared
// sort shows up.
QString sortSent(const ServiceFields &query)
{
    QStringList sort;
    for (const auto &[name, value] : query) {
        if (name == "orderByColumn" || name == "isAsc") {
            sort.append(QString::fromStdString(value));
        }
    }
    return sort.join(QLatin1Char(' '));
}

// A controller of the world's domain with a policy adopted and its first loads done.
std::unique_ptr<DesktopExpenditureController> adoptedController(const ExpenditureWorld &world,
                                                                QSet<QString> codes = costEntries())
{
    // The export repository is given here because the export tests share this helper;
    // adoptsAPolicyOnce passes null in its place and never exports.
    auto controller =
        std::make_unique<DesktopExpenditureController>(world.exportRepository(), world.repository());
    // Waiting here means the page and its summary are in place when a test begins, so later query
    // counts measure only the test's own actions. The outcome is dropped, so a failed first load
    // shows up in the caller's checks and not here.
    Outcome<void> adopted =
        awaitOutcome(controller->updatePolicy(DesktopExpenditurePolicy(std::move(codes))));
    Q_UNUSED(adopted);
    return controller;
}

// The key must belong to a row on the loaded page, because the lookup is dereferenced directly.
// The row comes back by value, so a test has to call this again after a reload to see new data.
DesktopExpenditureRow rowOf(const DesktopExpenditureController &controller, const QString &key)
{
    return *controller.rowWithId(key);
}

} // namespace

// The board's state over the local service: the policy's adoption and its loads, the query's checks,
// the page's identity check, the sort and card rules, the invoice save that holds the board, the
// export's cancel on a policy change, and the invoice-status controller of a row.
class TestExpenditureController final : public QObject
{
    Q_OBJECT

private slots:
    void adoptsAPolicyOnce();
    void refusesAQueryBeforeChangingAnything();
    void refusesRepeatedRowKeys();
    void sortsOnlyTheThreeColumns();
    void togglesOnlyShownCards();
    void holdsTheBoardDuringAnInvoiceSave();
    void cancelsAnExportWhenThePolicyChanges();
    void exportsThroughTheSaveStep();
    void savesAnInvoiceStatusOnce_data();
    void savesAnInvoiceStatusOnce();
    void readsTheInvoiceHistory();
};

// Takes one controller through an empty policy, the cost entry codes, the same codes again and a
// narrower set. The counts of "list" and "cost-types" queries show which of these steps reach the
// service.
void TestExpenditureController::adoptsAPolicyOnce()
{
    ExpenditureWorld world;
    DesktopExpenditureController controller(nullptr, world.repository());
    QCOMPARE(controller.query().orderByColumn, QStringLiteral("businessDate"));
    QCOMPARE(controller.query().beginTime, QString::number(QDate::currentDate().year()) + "-01-01 00:00:00");
    DesktopExpenditureQuery stored = controller.query();
    // With both ends empty the stored query has no date range, unlike the current-year default
    // checked just above.
    stored.beginTime.clear();
    stored.endTime.clear();
    stored.expenseType = QStringLiteral("工资发放");
    stored.costType = QStringLiteral("11");
    // No policy has been given yet, so the query is cut down to what an empty code set permits:
    // the expense type and the cost type are both emptied.
    awaitOutcome(controller.applyQuery(stored));
    // Without codes nothing of the kinds survives.
    QCOMPARE(controller.query().expenseType, QString());
    QCOMPARE(controller.query().costType, QString());
    QVERIFY(world.routes->queries("cost-types").empty());
    // The local copy still holds the expense type and the cost type "11", as applyQuery changed
    // only the controller's own query. Applying it again shows that the dropped filters do not
    // come back and hide rows once the policy arrives.
    stored.pageSize = 20;
    awaitOutcome(controller.applyQuery(stored));
    awaitOutcome(controller.updatePolicy(DesktopExpenditurePolicy(costEntries())));
    QCOMPARE(controller.total(), qint64(8));
    QCOMPARE(controller.rows().size(), 8);
    QVERIFY(controller.summary());
    // Amounts stay text from the service to the board, so the trailing zero of "10000.60" is part
    // of the comparison. A detour through a number would lose it.
    QCOMPARE(controller.summary()->value(QStringLiteral("totalPayableAmount")),
             std::optional<QString>("10000.60"));
    QCOMPARE(world.routes->queries("cost-types").size(), std::size_t(1));
    QCOMPARE(controller.costTypeLabels().label(QStringLiteral("11")), QStringLiteral("人工费"));
    // The count is taken just before an equal policy is handed over as a new object. Equality goes
    // by the codes, so no second list query may follow.
    const std::size_t lists = world.routes->queries("list").size();
    awaitOutcome(controller.updatePolicy(DesktopExpenditurePolicy(costEntries())));
    QCOMPARE(world.routes->queries("list").size(), lists);
    // The payment method labels have a load of their own, which this test calls explicitly before
    // reading them.
    awaitOutcome(controller.loadMethods());
    QCOMPARE(controller.methodLabels().label(QStringLiteral("cash")), QStringLiteral("现金付款"));
    // A narrower set drops the cost types and the cost type filter.
    awaitOutcome(controller.updatePolicy(DesktopExpenditurePolicy({QStringLiteral("admin_payment")})));
    QVERIFY(controller.costTypeLabels().entries.isEmpty());
    // The count stays at one because the narrower policy has no use for cost types: the labels are
    // dropped without asking the service again.
    QCOMPARE(world.routes->queries("cost-types").size(), std::size_t(1));
    QCOMPARE(controller.rows().size(), 8);
}

// A refused query must leave no trace: the old query, rows and summary stay, and no list request
// goes out. This holds only if the check comes before the first change of state.
void TestExpenditureController::refusesAQueryBeforeChangingAnything()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    const DesktopExpenditureQuery before = controller->query();
    const std::size_t lists = world.routes->queries("list").size();
    DesktopExpenditureQuery query = before;
    // The limits have to be compared as numbers. As text "100" sorts before "50", so a text
    // comparison would let this reversed range through.
    query.beginExpenseAmount = QStringLiteral("100");
    query.endExpenseAmount = QStringLiteral("50");
    std::exception_ptr failure;
    // The refusal is expected from the call itself, before a task is returned. A failure stored
    // inside the task would not reach this catch, because the task is never awaited.
    try {
        QCoro::Task<void> refused = controller->applyQuery(query);
        Q_UNUSED(refused);
    } catch (...) {
        failure = std::current_exception();
    }
    QCOMPARE(failureListText(failure), QStringLiteral("Invalid argument(s): 金额下限不能大于上限"));
    QCOMPARE(controller->query(), before);
    QVERIFY(controller->summary());
    QVERIFY(!controller->rows().isEmpty());
    QCOMPARE(world.routes->queries("list").size(), lists);
}

// Row keys identify rows for lookups such as rowWithId, so a page with a repeated or an empty key
// is refused as a whole. The test also shows that a failed load treats the old rows differently
// for a new query and for a plain retry.
void TestExpenditureController::refusesRepeatedRowKeys()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    // The second row takes the key of the first, so two rows of the next page share "r1".
    world.routes->change([](ExpenditureRoutesSeed &seed) { seed.rows[1]["rowKey"] = "r1"; });
    DesktopExpenditureQuery query = controller->query();
    // This makes the query differ from the one already loaded. The old rows do not answer the new
    // query, so the failed load leaves the board empty instead of keeping them.
    query.beginTime.clear();
    awaitOutcome(controller->applyQuery(query));
    QVERIFY(controller->rows().isEmpty());
    QCOMPARE(controller->error(), std::optional<QString>("FormatException: 支出列表行身份重复或缺失"));
    // With distinct keys again, a plain loadPage of the same query brings the eight rows back.
    world.routes->change([](ExpenditureRoutesSeed &seed) { seed.rows[1]["rowKey"] = "r2"; });
    awaitOutcome(controller->loadPage());
    QCOMPARE(controller->rows().size(), 8);
    // An empty key fails the same check as a repeated one. This time the query is unchanged, so
    // the rows remain and the error is shown beside them.
    world.routes->change([](ExpenditureRoutesSeed &seed) { seed.rows[1]["rowKey"] = ""; });
    awaitOutcome(controller->loadPage());
    // A failed retry keeps what the board showed.
    QCOMPARE(controller->rows().size(), 8);
    QVERIFY(controller->error());
}

// Sort clicks run through no sort, ascending and descending, and a click on a column outside the
// sortable ones changes nothing.
void TestExpenditureController::sortsOnlyTheThreeColumns()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    QStringList sent;
    // The board starts sorted by businessDate, so the first click on it clears the sort and the
    // request carries no sort fields. The next two clicks give ascending and then descending.
    // Moving to expenseAmount starts that column at ascending.
    for (const char *column : {"businessDate", "businessDate", "businessDate", "expenseAmount"}) {
        // Each click is awaited before the next one, so the last recorded list query is the one
        // this click caused.
        awaitOutcome(controller->toggleSort(column));
        sent.append(sortSent(world.routes->queries("list").back()));
    }
    QCOMPARE(sent, (QStringList{"", "businessDate ascending", "businessDate descending",
                                "expenseAmount ascending"}));
    const std::size_t lists = world.routes->queries("list").size();
    awaitOutcome(controller->toggleSort(QStringLiteral("projectNames")));
    // Neither a request nor a changed column may result: the sort stays on expenseAmount from the
    // last accepted click.
    QCOMPARE(world.routes->queries("list").size(), lists);
    QCOMPARE(controller->query().orderByColumn, QStringLiteral("expenseAmount"));
}

void TestExpenditureController::togglesOnlyShownCards()
{
    ExpenditureWorld world;
    // These codes bring no wage card, so the click on "wage" below must be ignored, while "paid"
    // is shown under every policy tested here and in the records tests.
    const auto controller = adoptedController(world, {QStringLiteral("project_payment")});
    const std::size_t lists = world.routes->queries("list").size();
    awaitOutcome(controller->toggleCard(QStringLiteral("wage")));
    QCOMPARE(world.routes->queries("list").size(), lists);
    awaitOutcome(controller->toggleCard(QStringLiteral("paid")));
    QCOMPARE(controller->query().paymentStatus, QStringLiteral("paid"));
    QVERIFY(controller->query().cardActive(QStringLiteral("paid")));
    // The count includes both clicks, so the one extra query belongs to "paid" alone.
    QCOMPARE(world.routes->queries("list").size(), lists + 1);
}

// Page loads and invoice saves exclude each other in both directions. The three parts cover a save
// during a load, an action that saves nothing, and a load or query during a save.
void TestExpenditureController::holdsTheBoardDuringAnInvoiceSave()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    // While a page loads no save starts.
    QCoro::Task<void> loading = controller->loadPage();
    bool ran = false;
    // The load above has started but is not awaited, so the board is still loading when
    // withInvoice is called. The refusal is a plain false, not an error, and the action is never
    // entered, which is what the flag proves.
    Outcome<bool> refused = awaitOutcome(controller->withInvoice([&ran]() -> QCoro::Task<bool> {
        ran = true;
        co_return true;
    }));
    QCOMPARE(refused.value, std::optional<bool>(false));
    QVERIFY(!ran);
    // The first load has to finish before the next part, or its withInvoice call would be refused
    // for the same reason.
    QVERIFY(waitForTask(loading));
    // An action that saves nothing reloads nothing.
    const std::size_t lists = world.routes->queries("list").size();
    Outcome<bool> unsaved =
        awaitOutcome(controller->withInvoice([]() -> QCoro::Task<bool> { co_return false; }));
    QCOMPARE(unsaved.value, std::optional<bool>(false));
    QCOMPARE(world.routes->queries("list").size(), lists);
    QCOMPARE(controller->rows().size(), 8);
    // While a save runs, the board takes no query and no load; after it, page and summary reload.
    DesktopExpenditureController *board = controller.get();
    // The result is gathered inside the action, because the busy flag is already cleared by the
    // time withInvoice has finished.
    bool heldDuring = false;
    Outcome<bool> saved =
        awaitOutcome(controller->withInvoice([board, &heldDuring, &world]() -> QCoro::Task<bool> {
            const std::size_t before = world.routes->queries("list").size();
            DesktopExpenditureQuery query = board->query();
            query.supplierName = QStringLiteral("甲");
            // Both calls are made while the action is running. The board must turn them away
            // without storing the supplier name or sending a list query.
            QCoro::Task<void> applied = board->applyQuery(query);
            QCoro::Task<void> loaded = board->load();
            heldDuring = board->isInvoiceBusy() && world.routes->queries("list").size() == before &&
                         board->query().supplierName.isEmpty();
            co_return true;
        }));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QVERIFY(heldDuring);
    QVERIFY(!controller->isInvoiceBusy());
    // One more list query than before is the reload after the save. If applyQuery or load had only
    // been delayed instead of refused, their requests would raise this count.
    QCOMPARE(world.routes->queries("list").size(), lists + 1);
    QCOMPARE(controller->rows().size(), 8);
    QVERIFY(controller->summary());
}

// An export belongs to the policy it started under. When that changes midway, the export ends with
// false and no error, and the save step is not reached.
void TestExpenditureController::cancelsAnExportWhenThePolicyChanges()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    bool savedCalled = false;
    DesktopExpenditureController *board = controller.get();
    // The caller's own cancel check keeps answering false, so only the policy change can stop this
    // export. The change is made from the progress callback, which places it in the middle of the
    // run.
    Outcome<bool> exported = awaitOutcome(controller->exportBoard(
        [] { return false; },
        [board](qint64, qint64) {
            // The change is started but not awaited, since the callback is an ordinary function
            // that the export is waiting on.
            QCoro::Task<void> changed =
                board->updatePolicy(DesktopExpenditurePolicy({QStringLiteral("admin_payment")}));
            Q_UNUSED(changed);
        },
        [&savedCalled](QByteArray, DesktopExpenditureController::Check) -> QCoro::Task<bool> {
            savedCalled = true;
            co_return true;
        }));
    QVERIFY2(!exported.error, qPrintable(failureOf(exported.error)));
    QCOMPARE(exported.value, std::optional<bool>(false));
    QVERIFY(!savedCalled);
}

// The save step receives the finished bytes and a cancel check, and its own answer becomes the
// result of the export.
void TestExpenditureController::exportsThroughTheSaveStep()
{
    ExpenditureWorld world(true);
    const auto controller = adoptedController(world);
    QByteArray written;
    Outcome<bool> exported = awaitOutcome(controller->exportBoard(
        [] { return false; }, {},
        [&written](QByteArray bytes, DesktopExpenditureController::Check cancelled) -> QCoro::Task<bool> {
            written = bytes;
            // Returning the negated check ties the result to it: the export yields true only if
            // nothing was cancelled by the time of the save.
            co_return !cancelled();
        }));
    QVERIFY2(!exported.error, qPrintable(failureOf(exported.error)));
    QCOMPARE(exported.value, std::optional<bool>(true));
    // ZIP archives begin with "PK", so this tells a packed workbook from an empty or plain text
    // result.
    QVERIFY(written.startsWith("PK"));
    // Without the export right the av export's reads are refused.
    world.mayExport->store(false);
    // A refused read ends the export with an error, unlike a cancel, which gives false without
    // one. The save step would answer true, so it cannot be the cause of the failure.
    Outcome<bool> refused = awaitOutcome(controller->exportBoard(
        [] { return false; }, {},
        [](QByteArray, DesktopExpenditureController::Check) -> QCoro::Task<bool> { co_return true; }));
    QVERIFY(failureOf(refused.error).contains(QStringLiteral("当前无此操作权限")));
}

// The "saved" column is the result of save, "error" is the text kept in saveError, and "sent" is
// the number of invoice-status requests that reached the service.
void TestExpenditureController::savesAnInvoiceStatusOnce_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("rowKey");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("sent");
    QTest::newRow("a project payment") << false << "r1"
                                       << "issued" << true << "" << 1;
    QTest::newRow("a cost entry in av") << true << "r6"
                                        << "not_required" << true << "" << 1;
    // Choosing the status the row already has returns false but is no error, and nothing is sent.
    // The rows below it also send nothing, but they leave a message.
    QTest::newRow("the same status") << false << "r1"
                                     << "unissued" << false << "" << 0;
    QTest::newRow("another status") << false << "r1"
                                    << "lost" << false << "Bad state: 当前不可修改发票状态" << 0;
    // The status "issued" is accepted for r1, so here and in the next case it is the row that
    // forbids the change, not the status.
    QTest::newRow("a wage") << false << "r4"
                            << "issued" << false << "Bad state: 当前不可修改发票状态" << 0;
    QTest::newRow("awaiting approval") << false << "r8"
                                       << "issued" << false << "Bad state: 当前不可修改发票状态" << 0;
}

// Each case saves through a new invoice controller. After a success the test goes on to check the
// reloaded board and a second save on the same controller.
void TestExpenditureController::savesAnInvoiceStatusOnce()
{
    QFETCH(bool, av);
    QFETCH(QString, rowKey);
    QFETCH(QString, status);
    ExpenditureWorld world(av);
    const auto controller = adoptedController(world);
    // Both permission callbacks answer true, so a refusal can only come from the row or the chosen
    // status.
    DesktopExpenditureInvoiceController invoice([] { return true; }, [] { return true; }, world.invoices(),
                                                rowOf(*controller, rowKey));
    Outcome<bool> saved = awaitOutcome(invoice.save(status));
    QTEST(saved.value.value_or(false), "saved");
    QTEST(invoice.saveError().value_or(QString()), "error");
    // QTEST needs the same type as the data column, hence the cast of the size to int.
    QTEST(int(world.payables->bodies("invoice-status").size()), "sent");
    QVERIFY(!invoice.isSaving());
    if (*saved.value) {
        // The board shows the ledger's new status once it reloaded.
        awaitOutcome(controller->loadPage());
        // The row is looked up anew because the one handed to the invoice controller is a copy
        // from before the save.
        QCOMPARE(rowOf(*controller, rowKey).invoiceStatus, status);
        // One controller saves one time. A further status returns false, and the request count
        // stays at one.
        Outcome<bool> again = awaitOutcome(invoice.save(QStringLiteral("unissued")));
        QCOMPARE(again.value, std::optional<bool>(false));
        QCOMPARE(int(world.payables->bodies("invoice-status").size()), 1);
    }
}

// Reading depends on the second callback and on the row. The first answers false throughout this
// controller's life, yet the first load still succeeds.
void TestExpenditureController::readsTheInvoiceHistory()
{
    ExpenditureWorld world;
    const auto controller = adoptedController(world);
    // The callback captures this by reference, so the test can withdraw the right while the
    // controller lives. Each load asks again.
    bool readable = true;
    DesktopExpenditureInvoiceController history([] { return false; }, [&readable] { return readable; },
                                                world.invoices(), rowOf(*controller, QStringLiteral("r2")));
    awaitOutcome(history.load());
    QCOMPARE(history.records().size(), 1);
    QCOMPARE(history.records().front().remark, QStringLiteral("补开"));
    readable = false;
    awaitOutcome(history.load());
    // Losing the right also clears the records read earlier. The board behaves differently: it
    // keeps its rows after a failed retry.
    QVERIFY(history.records().isEmpty());
    QCOMPARE(history.error(), std::optional<QString>("Bad state: 当前不可读取发票记录"));
    Outcome<bool> refused = awaitOutcome(history.save(QStringLiteral("unissued")));
    QCOMPARE(refused.value, std::optional<bool>(false));
    // A row without a record key has no history to read.
    DesktopExpenditureInvoiceController wage([] { return true; }, [] { return true; }, world.invoices(),
                                             rowOf(*controller, QStringLiteral("r4")));
    // Both callbacks answer true for this controller, so the refusal comes from the row r4 itself.
    awaitOutcome(wage.load());
    QCOMPARE(wage.error(), std::optional<QString>("Bad state: 当前不可读取发票记录"));
}

// The test class has Q_OBJECT and is defined in a source file, so its moc file has to be included
// below for Qt Test to find the slots.
APP_TEST_MAIN(TestExpenditureController)
#include "test_expenditure_controller.moc"
