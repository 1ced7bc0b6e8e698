/*
 * Checks how the finance boards reach the service in an av session, by calling the adapters of a
 * ReceivableWorld and then counting what the local service received. The path tables are tested
 * alone through the route registry, without a world. The other tests take one condition away, such
 * as a right or the session, and expect a failure text together with a request count that shows
 * whether anything was sent. The rights are read at call time, so a test may make one good call,
 * withdraw the right and call again on the same adapters.
 */
#include "core/errors.h"
#include "features/av/av_route_registry.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_receivable_api.h"
#include "features/payables_receivables/desktop_receivable_receipt_request.h"

#include "receivable_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Flattens a lookup into one string, the av path, a space and the name of the right, so a data row
// can compare both at once. A path without an entry gives "<unmapped>", which no real target can
// equal as it has no space.
QString targetOf(const QString &area, const QString &path)
{
    const std::optional<AvRouteRegistry::ReadTarget> target = AvRouteRegistry::readTarget(area, path);
    return target ? target->path + QLatin1Char(' ') + target->right : QStringLiteral("<unmapped>");
}

} // namespace

// The finance boards' av adapters: the path tables of both areas with the
// rights their entries name, the reads, receipts and invoice writes mapped to
// the av routes, the refusals of an unmapped path, a session that changed and a
// right that went, and the members made once.
class TestAvFinanceDashboardRepositories : public QObject
{
    Q_OBJECT

private slots:
    void needsAnAvSession();
    // Qt Test calls a slot ending in _data before the test of the same name, to fill its rows, and
    // does not run it as a test of its own.
    void mapsTheReceivablePaths_data();
    void mapsTheReceivablePaths();
    void mapsTheExpenditurePaths_data();
    void mapsTheExpenditurePaths();
    void readsTheBoardOnTheAvRoutes();
    void refusesUnmappedPaths();
    void readsTheDetailUnderItsRight();
    void readsTheExportUnderItsRight();
    void refusesWhenTheViewRightWent();
    void refusesAChangedSession();
    void writesTheReceiptUnderTheViewRight();
    void writesTheExpenditureInvoiceUnderItsRight();
    void makesTheMembersOnce();
};

void TestAvFinanceDashboardRepositories::needsAnAvSession()
{
    // The default world is signed in to the factory domain and has no adapters, so the constructor
    // can be called here by hand with otherwise working parts.
    ReceivableWorld world;
    QString refusal;
    try {
        AvFinanceDashboardRepositories adapters(world.checks(), *world.fixture.scope(),
                                                *world.fixture.registry, world.fixture.client.get());
    } catch (const ArgumentError &error) {
        // If nothing is thrown the text stays empty and the comparison below fails, so a
        // constructor that accepts the session cannot pass unnoticed.
        refusal = error.message();
    }
    QCOMPARE(refusal, QStringLiteral("财务 AV 适配需要 AV 管理会话"));
}

void TestAvFinanceDashboardRepositories::mapsTheReceivablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::newRow("issuers") << QStringLiteral("/erp/selector/invoiceIssuers")
                             << QStringLiteral("/av/selector/invoiceIssuers receivableView");
    QTest::newRow("list") << QStringLiteral("/erp/finance/query/receivable/list")
                          << QStringLiteral("/av/finance/query/receivable/list receivableView");
    QTest::newRow("summary") << QStringLiteral("/erp/finance/query/receivable/summary")
                             << QStringLiteral("/av/finance/query/receivable/summary receivableView");
    // The detail path ends in an id, which is carried over into the av path, and it names a right
    // of its own, unlike the list and the summary.
    QTest::newRow("detail") << QStringLiteral("/erp/finance/query/receivable/12")
                            << QStringLiteral("/av/finance/query/receivable/12 receivableDetail");
    // The last segment must be a number: "12" is mapped and "1a" is not, so a stray word cannot
    // pass for an id.
    QTest::newRow("detail not an id")
        << QStringLiteral("/erp/finance/query/receivable/1a") << QStringLiteral("<unmapped>");
    // The payable list belongs to the other area. Each area has its own table, and this row shows
    // that they do not leak into each other.
    QTest::newRow("payable list") << QStringLiteral("/erp/finance/query/payable/list")
                                  << QStringLiteral("<unmapped>");
}

void TestAvFinanceDashboardRepositories::mapsTheReceivablePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    // The area name picks the table, so the same path can be mapped in one test and unmapped in
    // the other.
    QCOMPARE(targetOf(QStringLiteral("finance-receivable"), path), target);
}

void TestAvFinanceDashboardRepositories::mapsTheExpenditurePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::newRow("list") << QStringLiteral("/erp/finance/query/payable/list")
                          << QStringLiteral("/av/finance/query/payable/list expenditureView");
    QTest::newRow("summary") << QStringLiteral("/erp/finance/query/payable/summary")
                             << QStringLiteral("/av/finance/query/payable/summary expenditureView");
    QTest::newRow("invoice records") << QStringLiteral("/erp/purchase/payable/invoice-status-records")
                                     << QStringLiteral(
                                            "/av/purchase/payable/invoice-status-records expenditureView");
    // This target and the payment methods below keep their path, as they are read from the shared
    // routes. They still need an entry, since it names the right and a path without one is
    // refused.
    QTest::newRow("cost types") << QStringLiteral("/erp/base/cost-entry-type/options")
                                << QStringLiteral("/erp/base/cost-entry-type/options expenditureView");
    QTest::newRow("payment methods") << QStringLiteral("/system/dict/data/type/erp_payment_method")
                                     << QStringLiteral(
                                            "/system/dict/data/type/erp_payment_method expenditureView");
    // The counterpart of the payable row in the receivable table: mapped there, unknown here.
    QTest::newRow("receivable list") << QStringLiteral("/erp/finance/query/receivable/list")
                                     << QStringLiteral("<unmapped>");
}

void TestAvFinanceDashboardRepositories::mapsTheExpenditurePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    QCOMPARE(targetOf(QStringLiteral("finance-expenditure"), path), target);
}

void TestAvFinanceDashboardRepositories::readsTheBoardOnTheAvRoutes()
{
    ReceivableWorld world(true);
    const Outcome<DesktopReceivableListResult> page =
        awaitOutcome(world.av->receivable()->loadPage(DesktopReceivableQuery()));
    QVERIFY2(!page.error, qPrintable(failureOf(page.error)));
    // The two rows are the av applications "201" and "202"; the factory ones must not show up in
    // an av session.
    QCOMPARE(page.value->rows.size(), qsizetype(2));
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/finance/query/receivable/list"), std::size_t(1));
    QVERIFY(!awaitOutcome(world.av->receivable()->loadSummary(DesktopReceivableQuery())).error);
    QVERIFY(!awaitOutcome(world.av->receivable()->loadIssuers()).error);
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/selector/invoiceIssuers"), std::size_t(1));
    // A call that fell back to the factory route could also have returned a page, so the success
    // above is not enough and the count has to be zero.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/finance/query/receivable/list"), std::size_t(0));
}

void TestAvFinanceDashboardRepositories::refusesUnmappedPaths()
{
    ReceivableWorld world(true);
    // The rights are all on in this world, so the refusals can only come from the path. Each of
    // the four entry points has its own message, which tells which table was searched.
    QCOMPARE(
        failureOf(awaitOutcome(world.av->receivableRead(QStringLiteral("/erp/finance/query/receivable/x/y")))
                      .error),
        QStringLiteral("argument: 未适配的 AV 应收操作"));
    // This path is mapped in the receivable table, but expenditureRead looks only in the one for
    // expenditure.
    QCOMPARE(failureOf(
                 awaitOutcome(world.av->expenditureRead(QStringLiteral("/erp/finance/query/receivable/list")))
                     .error),
             QStringLiteral("argument: 未适配的 AV 支出操作"));
    // The ending is that of a real receipt write, so it is the id "1a" that fails.
    QCOMPARE(failureOf(awaitOutcome(world.av->receiptWrite(
                                        QStringLiteral("/erp/finance/query/receivable/1a/partial-receipt"),
                                        Json::object()))
                           .error),
             QStringLiteral("argument: 未适配的 AV 回款操作"));
    QCOMPARE(failureOf(awaitOutcome(world.av->invoiceWrite(QStringLiteral("/erp/purchase/payable/other"),
                                                           Json::object()))
                           .error),
             QStringLiteral("argument: 未适配的 AV 来源发票操作"));
    // The paths are refused on the client side, before a request is made. Signing in does not
    // count here either, or the total would not be zero.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvFinanceDashboardRepositories::readsTheDetailUnderItsRight()
{
    ReceivableWorld world(true);
    // The first read succeeds with the right in place, which shows that the refusal after it is
    // due to the flag and not to the id.
    QVERIFY(!awaitOutcome(world.av->receivable()->loadDetail(QStringLiteral("202"))).error);
    world.mayReadDetail->store(false);
    QCOMPARE(failureOf(awaitOutcome(world.av->receivable()->loadDetail(QStringLiteral("202"))).error),
             QStringLiteral("state: 当前无此操作权限"));
    // The board itself still reads.
    QVERIFY(!awaitOutcome(world.av->receivable()->loadPage(DesktopReceivableQuery())).error);
    // Two detail reads were asked for and one arrived: the second was stopped before it was sent.
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/finance/query/receivable/202"), std::size_t(1));
}

void TestAvFinanceDashboardRepositories::readsTheExportUnderItsRight()
{
    ReceivableWorld world(true);
    // The export has a repository of its own for the same list, so that its reads are checked
    // against the export right instead of the view right alone.
    QVERIFY(!awaitOutcome(world.av->receivableExport()->loadPage(DesktopReceivableQuery())).error);
    world.mayExport->store(false);
    QCOMPARE(failureOf(awaitOutcome(world.av->receivableExport()->loadPage(DesktopReceivableQuery())).error),
             QStringLiteral("state: 当前无此操作权限"));
    // The board's repository still loads the page the export was just refused, so the two rights
    // do not affect each other.
    QVERIFY(!awaitOutcome(world.av->receivable()->loadPage(DesktopReceivableQuery())).error);
}

void TestAvFinanceDashboardRepositories::refusesWhenTheViewRightWent()
{
    ReceivableWorld world(true);
    world.mayView->store(false);
    QCOMPARE(failureOf(awaitOutcome(world.av->receivable()->loadPage(DesktopReceivableQuery())).error),
             QStringLiteral("state: 当前无此操作权限"));
    // A receipt write is tried as well, because it is tied to the view right too: without it
    // neither the list nor the receipt goes out.
    DesktopReceivableReceiptRequest request;
    request.invoiceApplyId = QStringLiteral("202");
    request.mode = DesktopReceiptMode::partial;
    request.body = Json{{"receiptAmount", 1}, {"idempotencyKey", "k"}};
    QCOMPARE(failureOf(awaitOutcome(world.av->receivable()->submitReceipt(request)).error),
             QStringLiteral("state: 当前无此操作权限"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvFinanceDashboardRepositories::refusesAChangedSession()
{
    ReceivableWorld world(true);
    // Signing in again replaces the session while the adapters stay bound to the earlier scope.
    // The result is verified, since a failed sign-in would leave nothing to test.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::factory));
    // No right was withdrawn, so the text must be the one for a changed session and not the one
    // for a missing right.
    QCOMPARE(failureOf(awaitOutcome(world.av->receivable()->loadPage(DesktopReceivableQuery())).error),
             QStringLiteral("state: 登录状态已变化，请重新进入财务看板"));
    // The bound scope is compared before sending, so the new session's sign-in is never used for a
    // request of the old adapters.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvFinanceDashboardRepositories::writesTheReceiptUnderTheViewRight()
{
    ReceivableWorld world(true);
    // The receipt right is the dialog's to ask: the detail and export rights do
    // not stop it.
    world.mayReadDetail->store(false);
    // With these two off, only the view right is left among the receivable ones, and both writes
    // below must still pass.
    world.mayExport->store(false);
    DesktopReceivableReceiptRequest partial;
    partial.invoiceApplyId = QStringLiteral("202");
    // The mode picks the route and the verb: partial goes out as a POST to partial-receipt, full
    // as a PUT to receipt-status. The counts at the end check both.
    partial.mode = DesktopReceiptMode::partial;
    partial.body = Json{{"receiptAmount", 50}, {"idempotencyKey", "k-1"}};
    QVERIFY(!awaitOutcome(world.av->receivable()->submitReceipt(partial)).error);
    DesktopReceivableReceiptRequest full;
    full.invoiceApplyId = QStringLiteral("202");
    full.mode = DesktopReceiptMode::full;
    // An empty list of items is enough here, as the test looks at the route taken and not at what
    // the receipt does to the board.
    full.body = Json{{"items", Json::array()}};
    QVERIFY(!awaitOutcome(world.av->receivable()->submitReceipt(full)).error);
    QCOMPARE(world.fixture.service.requestCount("POST", "/av/finance/query/receivable/202/partial-receipt"),
             std::size_t(1));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/av/finance/query/receivable/202/receipt-status"),
             std::size_t(1));
}

void TestAvFinanceDashboardRepositories::writesTheExpenditureInvoiceUnderItsRight()
{
    ReceivableWorld world(true);
    // The test answers this route itself with a plain success envelope, so the write depends on
    // nothing but the path table and the right.
    world.fixture.service.on("PUT", "/av/purchase/payable/invoice-status", [](const ServiceRequest &) {
        return ServiceReply(ServiceBody::envelope(200, "操作成功"));
    });
    const Json change{{"recordKey", "1"}, {"invoiceStatus", "issued"}};
    QVERIFY(
        !awaitOutcome(world.av->invoiceWrite(QStringLiteral("/erp/purchase/payable/invoice-status"), change))
             .error);
    // The same change is sent again with only the flag switched, so the edit right alone makes the
    // difference.
    world.mayEditExpenditure->store(false);
    QCOMPARE(failureOf(awaitOutcome(world.av->invoiceWrite(
                                        QStringLiteral("/erp/purchase/payable/invoice-status"), change))
                           .error),
             QStringLiteral("state: 当前无此操作权限"));
    // One of the two writes arrived; the refused one never left the client.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/av/purchase/payable/invoice-status"),
             std::size_t(1));
}

void TestAvFinanceDashboardRepositories::makesTheMembersOnce()
{
    ReceivableWorld world(true);
    // The pointers are compared, not the contents: callers that ask twice must share one object.
    QCOMPARE(world.av->receivable().get(), world.av->receivable().get());
    QCOMPARE(world.av->receivableExport().get(), world.av->receivableExport().get());
    // The board and the export must not share a repository, or the check of one right would also
    // decide the reads of the other.
    QVERIFY(world.av->receivable().get() != world.av->receivableExport().get());
    QCOMPARE(world.av->expenditureInvoices().get(), world.av->expenditureInvoices().get());
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
APP_TEST_MAIN(TestAvFinanceDashboardRepositories)
#include "test_av_finance_dashboard_repositories.moc"
