/*
 * Checks the payable ledger's av adapters against a local service with the seed of PayableWorld. A
 * table of calls and withdrawn rights drives one test, and a table of prepared replies drives
 * another; both turn the failure into text and compare it with the row. Refused calls are also
 * checked for having sent nothing, which shows that the check comes before the request. One test
 * changes the sign-in while a reply is under way, to cover the check that follows it, and the last
 * tests payment eligibility on a plain row without any service.
 */
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_project_payable_export.h"

#include "payable_rows.h"
#include "payable_world.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using OrderedJson = nlohmann::ordered_json;

} // namespace

// The ledger's av adapters: only an av management session builds them, every path is mapped or
// refused, each right asked before and after a request, the replies checked before the records
// read them, and a settled payable never paid.
class TestAvProjectPayableRepositories : public QObject
{
    Q_OBJECT

private slots:
    void needsAnAvSession();
    void makesItsMembersOnce();
    void mapsEachPathUnderItsRights_data();
    void mapsEachPathUnderItsRights();
    void refusesWhatItDoesNotMap();
    void checksTheReplies_data();
    void checksTheReplies();
    void refusesAfterTheSignInChanged();
    void neverPaysASettledPayable();
};

void TestAvProjectPayableRepositories::needsAnAvSession()
{
    // A factory session has no adapters of its own, so the constructor is called directly with
    // that session's scope, registry and client.
    PayableWorld world(false);
    try {
        AvProjectPayableRepositories adapters(world.checks(), *world.fixture.scope(), *world.fixture.registry,
                                              world.fixture.client.get());
        // Reached only when the constructor did not throw. QFAIL records the failure and leaves
        // the function.
        QFAIL("built outside an av session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("挂账 AV 适配需要 AV 管理会话"));
    }
}

void TestAvProjectPayableRepositories::makesItsMembersOnce()
{
    PayableWorld world(true);
    // Two calls must give the same object, so that pages which ask separately work on one
    // instance.
    QCOMPARE(world.av->repository(), world.av->repository());
    QCOMPARE(world.av->invoices(), world.av->invoices());
    QCOMPARE(world.av->payments(), world.av->payments());
    QCOMPARE(world.av->exporter(), world.av->exporter());
    // The exporter reads the list through another repository than the page does. The rows on the
    // export right in the next test depend on this separation.
    QVERIFY(world.av->exporter()->repository() != world.av->repository());
}

void TestAvProjectPayableRepositories::mapsEachPathUnderItsRights_data()
{
    QTest::addColumn<QString>("call");
    // An empty name leaves the four rights on; otherwise it names the single right that is
    // switched off before the call.
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<QString>("outcome");
    // The same text is expected whichever right is missing, so a row has to withdraw exactly one
    // right to show which one counts.
    const QString refused = QStringLiteral("Bad state: 当前无此操作权限");
    QTest::newRow("list") << QStringLiteral("list") << QString() << QStringLiteral("ok");
    QTest::newRow("list without view") << QStringLiteral("list") << QStringLiteral("view") << refused;
    // The page's list does not ask for the export right, while the export list two rows below is
    // refused without it.
    QTest::newRow("list without export")
        << QStringLiteral("list") << QStringLiteral("export") << QStringLiteral("ok");
    QTest::newRow("export list") << QStringLiteral("export list") << QString() << QStringLiteral("ok");
    QTest::newRow("export list without export")
        << QStringLiteral("export list") << QStringLiteral("export") << refused;
    // The edit right is off here and the pay right in the next row, to show that these reads do
    // not depend on them.
    QTest::newRow("summary") << QStringLiteral("summary") << QStringLiteral("edit") << QStringLiteral("ok");
    QTest::newRow("payment records") << QStringLiteral("payment records") << QStringLiteral("pay")
                                     << QStringLiteral("ok");
    QTest::newRow("invoice records") << QStringLiteral("invoice records") << QString()
                                     << QStringLiteral("ok");
    // Reading the invoice records already needs the edit right, unlike the payment records, which
    // are a plain read.
    QTest::newRow("invoice records without edit")
        << QStringLiteral("invoice records") << QStringLiteral("edit") << refused;
    QTest::newRow("invoice save") << QStringLiteral("invoice save") << QString() << QStringLiteral("ok");
    QTest::newRow("invoice save without edit")
        << QStringLiteral("invoice save") << QStringLiteral("edit") << refused;
    // The edit right is still on in this row: saving needs the view right as well, so losing
    // either one stops it.
    QTest::newRow("invoice save without view")
        << QStringLiteral("invoice save") << QStringLiteral("view") << refused;
    QTest::newRow("preview") << QStringLiteral("preview") << QString() << QStringLiteral("ok");
    QTest::newRow("preview without pay") << QStringLiteral("preview") << QStringLiteral("pay") << refused;
    QTest::newRow("pay") << QStringLiteral("pay") << QString() << QStringLiteral("ok");
    // Paying too is refused without the view right, although the pay right itself is still there.
    QTest::newRow("pay without view") << QStringLiteral("pay") << QStringLiteral("view") << refused;
    QTest::newRow("download") << QStringLiteral("download") << QString() << QStringLiteral("ok");
    QTest::newRow("download without pay") << QStringLiteral("download") << QStringLiteral("pay") << refused;
}

void TestAvProjectPayableRepositories::mapsEachPathUnderItsRights()
{
    QFETCH(QString, call);
    QFETCH(QString, withdrawn);
    QFETCH(QString, outcome);
    PayableWorld world(true);
    // The names must match those in the withdrawn column. A name that is not in the hash yields a
    // null pointer, which the store below would dereference.
    const QHash<QString, std::shared_ptr<std::atomic<bool>>> rights{
        {QStringLiteral("view"), world.mayView},
        {QStringLiteral("edit"), world.mayEdit},
        {QStringLiteral("pay"), world.mayPay},
        {QStringLiteral("export"), world.mayExport}};
    if (!withdrawn.isEmpty()) {
        // The world and its adapters already exist at this point, so this also shows that the
        // rights are read at the call and not when the adapters are built.
        rights.value(withdrawn)->store(false);
    }
    std::exception_ptr error;
    // A call name that fits no branch leaves the error null and sends nothing, so the row still
    // fails below: on the outcome, or on the empty list of requests.
    if (call == QLatin1String("list") || call == QLatin1String("export list")) {
        const auto repository =
            call == QLatin1String("list") ? world.av->repository() : world.av->exporter()->repository();
        error = awaitOutcome(repository->loadPage(DesktopProjectPayableQuery())).error;
    } else if (call == QLatin1String("summary")) {
        error = awaitOutcome(world.av->repository()->loadSummary(DesktopProjectPayableQuery())).error;
    } else if (call == QLatin1String("payment records")) {
        error = awaitOutcome(world.av->repository()->loadPaymentRecords(QStringLiteral("1002"))).error;
    } else if (call == QLatin1String("invoice records")) {
        error = awaitOutcome(world.av->invoices()->records(QStringLiteral("1002"))).error;
    } else if (call == QLatin1String("invoice save")) {
        error =
            awaitOutcome(world.av->invoices()->save(QStringLiteral("1001"), QStringLiteral("issued"))).error;
    } else if (call == QLatin1String("preview")) {
        error = awaitOutcome(world.av->payments()->preview({QStringLiteral("1001")})).error;
    } else if (call == QLatin1String("pay")) {
        // The body pays 1.0 of the 1200.50 open on "1001". The extra braces matter: they make
        // sourceKeys a list of one key and payableItems a list of one object.
        Json body = {{"businessType", "payable"},
                     {"sourceKeys", {"1001"}},
                     {"payableItems", {{{"sourceKey", "1001"}, {"paymentAmount", 1.0}}}}};
        error = awaitOutcome(world.av->payments()->submit(body)).error;
    } else if (call == QLatin1String("download")) {
        Json body = {{"businessType", "payable"}, {"sourceKeys", {"1001"}}};
        error = awaitOutcome(world.av->payments()->exportPreview(body)).error;
    }
    // No error is turned into "ok", so that one column can hold either the success or the failure
    // text.
    QCOMPARE(error ? failureListText(error) : QStringLiteral("ok"), outcome);
    if (!error) {
        // The av twins were asked.
        const auto received = world.fixture.service.requests();
        QVERIFY(!received.empty());
        // Only the last request is looked at. The path is passed as the message, so a failing row
        // shows where the call really went.
        QVERIFY2(QString::fromStdString(received.back().path).startsWith(QStringLiteral("/av/")),
                 received.back().path.c_str());
        if (call == QLatin1String("pay")) {
            // The prefix alone would accept a payment sent to another av route, so the save is
            // checked by its full path.
            QCOMPARE(QString::fromStdString(received.back().path),
                     QStringLiteral("/av/finance/batch-payment/save"));
        }
    } else {
        // The right is asked before sending: a refused call must leave no request at all.
        QVERIFY(world.fixture.service.requests().empty());
    }
}

void TestAvProjectPayableRepositories::refusesWhatItDoesNotMap()
{
    PayableWorld world(true);
    // "1001" is in the seed, so the read is refused for its path and not for a missing payable.
    const QString detail = QStringLiteral("/erp/purchase/payable/1001");
    QCOMPARE(failureListText(awaitOutcome(world.av->read(detail)).error),
             QStringLiteral("Invalid argument(s): 未适配的 AV 挂账读取"));
    // The path is refused when given straight to post, even though a payment made through
    // payments() ends at the av save route in the test above.
    QCOMPARE(failureListText(awaitOutcome(world.av->post(QStringLiteral("/erp/finance/batch-payment/save"),
                                                         Json::object()))
                                 .error),
             QStringLiteral("Invalid argument(s): 未适配的 AV 挂账付款操作"));
    // The four entry points have separate tables and messages, so the text shows which of them
    // refused.
    QCOMPARE(failureListText(
                 awaitOutcome(world.av->write(QStringLiteral("/erp/purchase/payable/status"), Json::object()))
                     .error),
             QStringLiteral("Invalid argument(s): 未适配的 AV 发票状态操作"));
    QCOMPARE(failureListText(
                 awaitOutcome(world.av->download(QStringLiteral("/erp/finance/batch-payment/preview/export"),
                                                 Json::object()))
                     .error),
             QStringLiteral("Invalid argument(s): 未适配的 AV 付款导出"));
    // The rights are on and the session is valid, yet nothing was sent: an unknown path is never
    // passed on as it stands.
    QVERIFY(world.fixture.service.requests().empty());
}

void TestAvProjectPayableRepositories::checksTheReplies_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<OrderedJson>("body");
    QTest::addColumn<QString>("error");
    // A row with just the key and the three amounts, which the checks accept. The rows below spoil
    // one thing each, so the error can be traced to it.
    const OrderedJson row = {
        {"recordKey", "1"}, {"paymentAmount", "1"}, {"paidAmount", "0"}, {"unpaidAmount", "1"}};
    OrderedJson nullUnpaid = row;
    nullUnpaid["unpaidAmount"] = nullptr;
    // A null amount is an error and is not read as zero. The message names the field, here
    // unpaidAmount.
    QTest::newRow("list with a null unpaid")
        << QStringLiteral("list") << OrderedJson{{"code", 200}, {"rows", {nullUnpaid}}, {"total", 1}}
        << QStringLiteral("FormatException: 挂账金额 unpaidAmount 格式异常");
    // Null in place of the list is refused, so a broken reply does not look like an empty ledger.
    QTest::newRow("list rows no list")
        << QStringLiteral("list") << OrderedJson{{"code", 200}, {"rows", nullptr}}
        << QStringLiteral("FormatException: 挂账列表格式异常");
    // The braces around 1 make a list with one number: the list itself passes and its first entry
    // fails for not being an object.
    QTest::newRow("list row no object") << QStringLiteral("list") << OrderedJson{{"code", 200}, {"rows", {1}}}
                                        << QStringLiteral("FormatException: 挂账行格式异常");
    // A code sent as the text "200" counts as success, so the expected error is empty.
    QTest::newRow("code as text") << QStringLiteral("list")
                                  << OrderedJson{{"code", "200"}, {"rows", {row}}, {"total", 1}} << QString();
    // Without a msg in the reply the adapter falls back on its own text. This is a state error,
    // while the rows on a wrong shape expect a format error.
    QTest::newRow("code 500 without msg")
        << QStringLiteral("list") << OrderedJson{{"code", 500}} << QStringLiteral("Bad state: 挂账读取失败");
    // A payment record may lack the times and the name; the amount is the one field it cannot do
    // without, as the next row shows.
    QTest::newRow("records need only the amount")
        << QStringLiteral("payment-records")
        << OrderedJson{{"code", 200}, {"data", {{{"paymentAmount", "3"}}}}} << QString();
    QTest::newRow("records without amount")
        << QStringLiteral("payment-records")
        << OrderedJson{{"code", 200}, {"data", {{{"createByName", "x"}}}}}
        << QStringLiteral("FormatException: 挂账金额 paymentAmount 格式异常");
    // The data is a list holding 1 where the summary has to be an object.
    QTest::newRow("summary no object")
        << QStringLiteral("summary") << OrderedJson{{"code", 200}, {"data", {1}}}
        << QStringLiteral("FormatException: 挂账汇总格式异常");
    // The first amount is valid and the second is not a number, so the message has to name
    // paidAmount.
    QTest::newRow("summary bad paid")
        << QStringLiteral("summary")
        << OrderedJson{{"code", 200},
                       {"data", {{"totalPayableAmount", "1"}, {"paidAmount", "x"}, {"unpaidAmount", "1"}}}}
        << QStringLiteral("FormatException: 挂账金额 paidAmount 格式异常");
}

void TestAvProjectPayableRepositories::checksTheReplies()
{
    QFETCH(QString, route);
    QFETCH(OrderedJson, body);
    QFETCH(QString, error);
    PayableWorld world(true);
    world.routes->change([route, body](PayableRoutesSeed &seed) {
        // The reply is stored under the method and the av path, so it is found only if the adapter
        // maps the call to that route. The route column supplies the last segment here and picks
        // the call below.
        seed.replies["GET /av/purchase/payable/" + route.toStdString()] = body;
    });
    std::exception_ptr failure;
    if (route == QLatin1String("list")) {
        failure = awaitOutcome(world.av->repository()->loadPage(DesktopProjectPayableQuery())).error;
    } else if (route == QLatin1String("summary")) {
        failure = awaitOutcome(world.av->repository()->loadSummary(DesktopProjectPayableQuery())).error;
    } else {
        // Takes the remaining route, payment-records. The key "1" is not in the seed, which does
        // not matter as the prepared reply answers for it.
        failure = awaitOutcome(world.av->repository()->loadPaymentRecords(QStringLiteral("1"))).error;
    }
    // An accepted reply has no failure and compares as an empty string, the value the good rows
    // carry.
    QCOMPARE(failure ? failureListText(failure) : QString(), error);
}

void TestAvProjectPayableRepositories::refusesAfterTheSignInChanged()
{
    PayableWorld world(true);
    // The sign-in changes while the list is on its way.
    world.fixture.service.on("GET", "/av/purchase/payable/list", [&world](const ServiceRequest &request) {
        // The sign-in is queued to the application's event loop and not run inside the handler, so
        // the reply is returned without waiting for it. The new session is an av one again: only
        // the change of session can be refused, not the domain.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&world] { world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av); },
            Qt::QueuedConnection);
        // The ledger's ordinary answer is returned, so a refusal cannot be blamed on a malformed
        // reply.
        return world.routes->list(true, request);
    });
    const Outcome<DesktopProjectPayableListResult> page =
        awaitOutcome(world.av->repository()->loadPage(DesktopProjectPayableQuery()));
    // The reply is not taken: whether the client cancels what it sent for the earlier sign-in or the
    // reply comes first, the page is told of the session change.
    QCOMPARE(failureListText(page.error), QStringLiteral("Bad state: 登录状态已变化，请重新进入挂账明细"));
    // Nothing is sent for a scope that is no longer the bound one.
    const std::size_t sent = world.fixture.service.requests().size();
    const Outcome<DesktopProjectPayableSummary> summary =
        awaitOutcome(world.av->repository()->loadSummary(DesktopProjectPayableQuery()));
    QCOMPARE(failureListText(summary.error), QStringLiteral("Bad state: 登录状态已变化，请重新进入挂账明细"));
    QCOMPARE(world.fixture.service.requests().size(), sent);
}

void TestAvProjectPayableRepositories::neverPaysASettledPayable()
{
    // The row has 100.00 unpaid and no payment application, so the status alone decides the three
    // results below.
    DesktopProjectPayableRow settled = payableRowOf(QStringLiteral("1"), QStringLiteral("甲"));
    settled.paymentStatus = QStringLiteral("settled");
    // Refused even though 100.00 is still unpaid: the status outweighs the amount.
    QVERIFY(!AvProjectPayableRepositories::paymentEligible(settled));
    // A status of "paid" does not block the row while an unpaid amount is left.
    settled.paymentStatus = QStringLiteral("paid");
    QVERIFY(AvProjectPayableRepositories::paymentEligible(settled));
    // An empty status is accepted too, so the rule singles out "settled" and does not demand a
    // known value.
    settled.paymentStatus.clear();
    QVERIFY(AvProjectPayableRepositories::paymentEligible(settled));
}

APP_TEST_MAIN(TestAvProjectPayableRepositories)
#include "test_av_project_payable_repositories.moc"
