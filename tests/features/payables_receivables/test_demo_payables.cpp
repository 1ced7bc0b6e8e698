/*
 * Runs the demo service's payable ledger end to end for two tenants, factory and av, with Qt Test
 * feeding each test one data row per tenant. Each test signs in through a fresh DemoTenantWorld,
 * and those that read the ledger then build a DemoLedger, which hides which adapters serve the
 * tenant. The payment test is one long sequence: it reads page and summary, submits a part
 * payment, finds the approval task it raised, completes that task and reads everything again, so
 * every step relies on the state left by the one before.
 */
#include "core/decimal.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_payable_selection.h"
#include "features/payables_receivables/desktop_project_payable_api.h"
#include "features/payables_receivables/desktop_project_payable_export.h"
#include "features/payables_receivables/desktop_project_payable_list_columns.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The tenant's ledger repository and payments: the factory routes, or the av adapters.
struct DemoLedger
{
    // Stays null on the factory route. Declared first, so it is destroyed after the two shared
    // pointers taken from it.
    std::unique_ptr<AvProjectPayableRepositories> av;
    std::shared_ptr<DesktopProjectPayableRepository> repository;
    std::shared_ptr<const DesktopPayablePaymentRepository> payments;

    // Dereferences the fixture's scope and client straight away, so the tests check world.signedIn
    // before building a ledger. The world is also declared before the ledger in each test and
    // therefore outlives it.
    explicit DemoLedger(DemoTenantWorld &world)
    {
        if (world.av) {
            AvProjectPayableChecks checks;
            // The chained assignment gives all four checks the same function, which always agrees,
            // so no refused permission can decide the outcome of a test.
            checks.view = checks.edit = checks.pay = checks.exportList = [] { return true; };
            av = std::make_unique<AvProjectPayableRepositories>(
                checks, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = av->repository();
            payments = av->payments();
        } else {
            repository = std::make_shared<DesktopProjectPayableRepository>(
                DesktopProjectPayableApi(world.operations()));
            payments = std::make_shared<const DesktopPayablePaymentRepository>(
                DesktopPayablePaymentApi(world.operations().post));
        }
    }
};

// Page and summary are both asked with this query, so they cover the same period. The page size
// has to hold the whole year's ledger: with more than 100 rows, the sum over one page would fall
// short of the service's totals.
DesktopProjectPayableQuery wholeYear()
{
    DesktopProjectPayableQuery query = DesktopProjectPayableQuery::currentYear(QDateTime::currentDateTime());
    query.pageSize = 100;
    return query;
}

// The member pointer chooses the amount to add up, so one loop serves every text column. Amounts
// are summed as Decimal because the rows carry them as text.
Decimal sumOf(const QList<DesktopProjectPayableRow> &rows, QString DesktopProjectPayableRow::*member)
{
    Decimal sum;
    for (const DesktopProjectPayableRow &row : rows) {
        sum += Decimal::fromText(row.*member);
    }
    return sum;
}

} // namespace

// The demo service gives both tenants a payable ledger whose totals match its rows, whose payments
// hold their payables while in approval and move the amounts once approved, reached from each
// tenant's menu.
class TestDemoPayables final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name without the
    // suffix once for each row it added. The column names there must match the QFETCH names.
    void eachTenantsMenuLeadsToItsLedger_data();
    void eachTenantsMenuLeadsToItsLedger();
    void totalsMatchTheRowsAndMoveWithAPayment_data();
    void totalsMatchTheRowsAndMoveWithAPayment();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

void TestDemoPayables::eachTenantsMenuLeadsToItsLedger_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::newRow("factory") << false << QStringLiteral("project_payable");
    QTest::newRow("av") << true << QStringLiteral("av_project_payable");
}

void TestDemoPayables::eachTenantsMenuLeadsToItsLedger()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    // The raw routes are parsed and then resolved to feature keys, so this fails both when the
    // service leaves the menu out and when the resolver does not know it.
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
}

void TestDemoPayables::totalsMatchTheRowsAndMoveWithAPayment_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoPayables::totalsMatchTheRowsAndMoveWithAPayment()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoLedger ledger(world);
    const auto page = awaitOutcome(ledger.repository->loadPage(wholeYear()));
    // QVERIFY2 returns from the test on failure, so page.value is dereferenced below only when it
    // is set.
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QVERIFY(page.value->rows.size() >= 6);
    const auto totals = awaitOutcome(ledger.repository->loadSummary(wholeYear()));
    QVERIFY2(totals.value, qPrintable(failureOf(totals.error)));
    // The summary's payable total answers to the rows' paymentAmount, though the names differ.
    // Both sides are parsed first, so amounts are compared and not their text.
    QCOMPARE(Decimal::fromText(totals.value->totalPayableAmount),
             sumOf(page.value->rows, &DesktopProjectPayableRow::paymentAmount));
    QCOMPARE(Decimal::fromText(totals.value->unpaidAmount),
             sumOf(page.value->rows, &DesktopProjectPayableRow::unpaidAmount));

    // Several payees, a held payable, paid and partly paid ones; in av a settled one nobody may pay.
    DesktopPayableSelection selection(
        av ? DesktopPayableSelection::Eligibility(&AvProjectPayableRepositories::paymentEligible)
           : DesktopPayableSelection::Eligibility());
    QSet<QString> payees;
    int eligible = 0;
    for (const DesktopProjectPayableRow &row : page.value->rows) {
        payees.insert(row.payee());
        eligible += selection.isEligible(row) ? 1 : 0;
    }
    QVERIFY(payees.size() >= 3);
    // The upper bound demands at least one row that may not be paid: with six rows, three to five
    // eligible ones pass and six fail.
    QVERIFY(eligible >= 3 && eligible < page.value->rows.size());

    // A payment of part of the first eligible payable.
    DesktopProjectPayableRow paid;
    // Takes a copy, not a reference, because its amounts serve as the state before the payment in
    // the comparisons below. The count above guarantees that the loop finds a row.
    for (const DesktopProjectPayableRow &row : page.value->rows) {
        if (selection.isEligible(row)) {
            paid = row;
            break;
        }
    }
    DesktopPayablePaymentController payment([] { return true; }, {}, ledger.payments);
    auto preview = payment.preview({paid});
    QVERIFY(waitForTask(preview));
    QVERIFY2(!payment.error(), qPrintable(payment.error().value_or(QString())));
    // A result without a value counts as a failure, as does false; the controller's own error text
    // is then printed.
    const auto done = awaitOutcome(payment.submit({{paid.recordKey, QStringLiteral("1000.00")}}));
    QVERIFY2(done.value.value_or(false), qPrintable(payment.error().value_or(QString())));

    // The application holds the payable while its approval is under way; approved, the amounts move.
    const auto after = awaitOutcome(ledger.repository->loadPage(wholeYear()));
    QVERIFY(after.value);
    QString applyId;
    // Submitting alone must not change the unpaid amount. A payable with 5000 unpaid still shows
    // 5000 here and shows 4000 only after approval. The application id kept here is the link to
    // the approval task.
    for (const DesktopProjectPayableRow &row : after.value->rows) {
        if (row.recordKey == paid.recordKey) {
            QCOMPARE(Decimal::fromText(row.unpaidAmount), Decimal::fromText(paid.unpaidAmount));
            QVERIFY(!row.paymentApplyId.isEmpty());
            QVERIFY(!selection.isEligible(row));
            applyId = row.paymentApplyId;
        }
    }
    const TodoApi todo = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto waiting = awaitOutcome(todo.pageByTaskWait({}, 1, 100));
    QVERIFY(waiting.value);
    // Stays empty when no waiting task carries the application's id, so the check after the loop
    // stops the test before the task id is dereferenced.
    std::optional<QString> task;
    for (const ApprovalTask &row : waiting.value->items) {
        if (row.businessId == applyId) {
            task = row.taskId;
        }
    }
    QVERIFY(task);
    QVERIFY(!awaitOutcome(todo.completeApprovalTask(*task, {})).error);
    const auto approved = awaitOutcome(ledger.repository->loadPage(wholeYear()));
    QVERIFY(approved.value);
    // The hold is gone once approved: the application id is cleared and the payable, paid only in
    // part, can be selected again.
    for (const DesktopProjectPayableRow &row : approved.value->rows) {
        if (row.recordKey == paid.recordKey) {
            QCOMPARE(Decimal::fromText(row.unpaidAmount),
                     Decimal::fromText(paid.unpaidAmount) - Decimal::fromText(QStringLiteral("1000")));
            QVERIFY(row.paymentApplyId.isEmpty());
            QVERIFY(selection.isEligible(row));
        }
    }
    const auto moved = awaitOutcome(ledger.repository->loadSummary(wholeYear()));
    QVERIFY(moved.value);
    // Measured against the summary read before the payment, so a paid total of 20000 must now be
    // 21000. The payable's own row and the tenant's total have to move by the same amount.
    QCOMPARE(Decimal::fromText(moved.value->paidAmount),
             Decimal::fromText(totals.value->paidAmount) + Decimal::fromText(QStringLiteral("1000")));
    const auto records = awaitOutcome(ledger.repository->loadPaymentRecords(paid.recordKey));
    QVERIFY(records.value && !records.value->isEmpty());
}

void TestDemoPayables::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the amounts and the date as stored, the payee without the supplier in
    // its place, and the type, invoice and payment status by the dictionary's labels.
    QTest::addColumn<QStringList>("ownCells");
    // One list serves both tenants, so their workbooks may differ from the table in the same
    // columns only.
    const QStringList own{QStringLiteral("payableType"),   QStringLiteral("payeeName"),
                          QStringLiteral("paymentAmount"), QStringLiteral("paidAmount"),
                          QStringLiteral("unpaidAmount"),  QStringLiteral("businessDate"),
                          QStringLiteral("invoiceStatus"), QStringLiteral("paymentStatus")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

void TestDemoPayables::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoLedger ledger(world);
    const auto page = awaitOutcome(ledger.repository->loadPage(wholeYear()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // An empty ledger would leave no cells to compare, so it fails here.
    QVERIFY(!page.value->rows.isEmpty());
    // The export reads through the same repository that loaded the page, so table and workbook
    // draw on one source.
    compareExportWithTable(DesktopProjectPayableListColumns::columnTable(),
                           DesktopProjectPayableExport(ledger.repository), page.value->rows, ownCells);
}

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below, after
// the class is defined.
APP_TEST_MAIN(TestDemoPayables)
#include "test_demo_payables.moc"
