#include "core/decimal.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_receivable_api.h"
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// The tenant's board repository: the factory routes, or the av adapters.
struct DemoBoard
{
    std::unique_ptr<AvFinanceDashboardRepositories> av;
    std::shared_ptr<DesktopReceivableRepository> repository;

    explicit DemoBoard(DemoTenantWorld &world)
    {
        if (world.av) {
            AvFinanceDashboardChecks checks;
            checks.expenditureEdit = checks.expenditureExport = checks.receivableExport =
                checks.expenditureView = checks.receivableView =
                    checks.receivableDetail = [] { return true; };
            av = std::make_unique<AvFinanceDashboardRepositories>(
                checks, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = av->receivable();
        } else {
            const ApiOperations operations = world.operations();
            repository = std::make_shared<DesktopReceivableRepository>(
                DesktopReceivableApi(operations.rawGet, operations.post, operations.put));
        }
    }
};

// Every receivable, whatever its year.
DesktopReceivableQuery everything()
{
    DesktopReceivableQuery query;
    query.pageSize = 100;
    return query;
}

Decimal receivableSumOf(const QList<DesktopReceivableRow> &rows, QString DesktopReceivableRow::*member)
{
    Decimal sum;
    for (const DesktopReceivableRow &row : rows) {
        sum += Decimal::fromText(row.*member);
    }
    return sum;
}

} // namespace

// The demo service gives both tenants a receivable board over their approved
// invoice applications: several issuers, partly received and waiting ones,
// totals that match the rows, a partial receipt that moves them, reached from
// each tenant's menu.
class TestDemoReceivables final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToItsBoard_data();
    void eachTenantsMenuLeadsToItsBoard();
    void totalsMatchTheRowsAndMoveWithAReceipt_data();
    void totalsMatchTheRowsAndMoveWithAReceipt();
    void showsTheWaitingReceiptMark();
};

void TestDemoReceivables::eachTenantsMenuLeadsToItsBoard_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::newRow("factory") << false << QStringLiteral("receivable_dashboard");
    QTest::newRow("av") << true << QStringLiteral("av_receivable_dashboard");
}

void TestDemoReceivables::eachTenantsMenuLeadsToItsBoard()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
}

void TestDemoReceivables::totalsMatchTheRowsAndMoveWithAReceipt_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoReceivables::totalsMatchTheRowsAndMoveWithAReceipt()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoBoard board(world);
    const auto page = awaitOutcome(board.repository->loadPage(everything()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QVERIFY(page.value->rows.size() >= 6);
    const auto totals = awaitOutcome(board.repository->loadSummary(everything()));
    QVERIFY2(totals.value, qPrintable(failureOf(totals.error)));
    QCOMPARE(Decimal::fromText(totals.value->invoiceAmount),
             receivableSumOf(page.value->rows, &DesktopReceivableRow::invoiceAmount));
    QCOMPARE(Decimal::fromText(totals.value->receivedAmount),
             receivableSumOf(page.value->rows, &DesktopReceivableRow::receivedAmount));
    QVERIFY(totals.value->invoiceIssuerSummaries.size() >= 3);
    // Partly received, fully marked and untouched ones.
    int partly = 0;
    int marked = 0;
    int untouched = 0;
    for (const DesktopReceivableRow &row : page.value->rows) {
        const Decimal received = Decimal::fromText(row.receivedAmount);
        const Decimal unreceived = Decimal::fromText(row.unreceivedAmount);
        partly += !received.isZero() && !unreceived.isZero() ? 1 : 0;
        marked += row.receiptStatus == QLatin1String("all_received") ? 1 : 0;
        untouched += received.isZero() ? 1 : 0;
    }
    QVERIFY(partly >= 2 && marked >= 1 && untouched >= 2);

    // A partial receipt of the first row still open to one.
    DesktopReceivableDetail open;
    for (const DesktopReceivableRow &row : page.value->rows) {
        const auto detail = awaitOutcome(board.repository->loadDetail(row.invoiceApplyId));
        QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
        if (!detail.value->receiptMarkPending && row.receiptStatus != QLatin1String("all_received") &&
            !Decimal::fromText(row.unreceivedAmount).isZero()) {
            open = *detail.value;
            break;
        }
    }
    QVERIFY(!open.invoiceApplyId.isEmpty());
    DesktopReceivableReceiptController receipt(
        open, []() -> QCoro::Task<void> { co_return; }, board.repository);
    QVERIFY(awaitOutcome(receipt.submitPartial(QStringLiteral("100.00"))).value.value_or(false));
    const auto after = awaitOutcome(board.repository->loadSummary(everything()));
    QVERIFY2(after.value, qPrintable(failureOf(after.error)));
    QCOMPARE(Decimal::fromText(after.value->receivedAmount),
             Decimal::fromText(totals.value->receivedAmount) + Decimal::fromText(QStringLiteral("100")));
}

void TestDemoReceivables::showsTheWaitingReceiptMark()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    DemoBoard board(world);
    const auto detail = awaitOutcome(board.repository->loadDetail(QStringLiteral("6901")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QVERIFY(detail.value->receiptMarkPending);
}

APP_TEST_MAIN(TestDemoReceivables)
#include "test_demo_receivables.moc"
