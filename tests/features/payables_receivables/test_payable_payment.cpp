/*
 * Takes chosen payables through preview, typed amounts and payment with
 * DesktopPayablePaymentController, against a stubbed service. A preview first checks the rows
 * locally, then asks the service for amounts and compares the reply with the rows it asked for;
 * items exist only when both steps pass. Submit and export take typed amounts by source key and
 * work on those items, so a preview has to succeed first. The pay right is read through a
 * predicate over a shared flag. The request bodies recorded by the routes show whether a refusal
 * came before or after sending.
 */
#include "features/payables_receivables/desktop_payable_payment.h"

#include "payable_rows.h"
#include "payable_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The key has to be one of the seeded payables, since the lookup result is dereferenced unchecked.
// Going through fromJson gives the test a row parsed from the same data that the stub service
// holds.
DesktopProjectPayableRow seededRow(const PayableWorld &world, const std::string &key)
{
    return DesktopProjectPayableRow::fromJson(*world.routes->payable(key));
}

// The default-constructed Eligibility leaves the controller with its standard rule for payable
// rows. The flag is shared, so the controller reads its current value at each check. The API is
// built on the client of the world's fixture, which is why tests declare the world first: it is
// then destroyed after the controller.
std::unique_ptr<DesktopPayablePaymentController> paymentOver(const PayableWorld &world,
                                                             std::shared_ptr<std::atomic<bool>> mayPay)
{
    return std::make_unique<DesktopPayablePaymentController>(
        [mayPay] { return mayPay->load(); }, DesktopPayablePaymentController::Eligibility(),
        std::make_shared<const DesktopPayablePaymentRepository>(
            DesktopPayablePaymentApi(ApiOperations::of(*world.fixture.client).post,
                                     DesktopPayablePaymentApi::downloadOn(*world.fixture.client))));
}

} // namespace

// The payment of one payee's payables: the rows checked again before the preview, the preview's own
// checks, the body from the typed amounts and the payment that moves the ledger.
class TestPayablePayment : public QObject
{
    Q_OBJECT

private slots:
    void refusesRowsBeforeThePreview_data();
    void refusesRowsBeforeThePreview();
    void refusesMalformedPreviews_data();
    void refusesMalformedPreviews();
    void proposesTheUnpaidAmountWithoutAPaymentAmount();
    void paysThroughTheService();
    void refusesAmountsWithNothingSent_data();
    void refusesAmountsWithNothingSent();
    void exportsThePreview();
    void refusesOnceThePayRightWent();
};

// No rows at all gives the same message as two payees, because neither case has one common payee.
// A row held by an application and a key listed twice both count as not payable.
void TestPayablePayment::refusesRowsBeforeThePreview_data()
{
    QTest::addColumn<QList<DesktopProjectPayableRow>>("rows");
    QTest::addColumn<QString>("error");
    const QString notPayable = QStringLiteral("Bad state: 所选记录不可付款，请刷新后重试");
    QTest::newRow("two payees")
        << QList<DesktopProjectPayableRow>{payableRowOf(QStringLiteral("1001"), QStringLiteral("甲")),
                                           payableRowOf(QStringLiteral("1004"), QStringLiteral("乙"))}
        << QStringLiteral("Bad state: 请选择同一收款方的挂账记录");
    QTest::newRow("none") << QList<DesktopProjectPayableRow>()
                          << QStringLiteral("Bad state: 请选择同一收款方的挂账记录");
    QTest::newRow("held") << QList<DesktopProjectPayableRow>{payableRowOf(
                                 QStringLiteral("1001"), QStringLiteral("甲"), QStringLiteral("5"),
                                 QStringLiteral("9"))}
                          << notPayable;
    QTest::newRow("twice")
        << QList<DesktopProjectPayableRow>{payableRowOf(QStringLiteral("1001"), QStringLiteral("甲")),
                                           payableRowOf(QStringLiteral("1001"), QStringLiteral("甲"))}
        << notPayable;
    // An unpaid amount that cannot be read surfaces as the money parser's own message, not as the
    // general "not payable" one.
    QTest::newRow("unreadable unpaid")
        << QList<DesktopProjectPayableRow>{payableRowOf(QStringLiteral("1001"), QStringLiteral("甲"),
                                                        QStringLiteral("1,0"))}
        << QStringLiteral("FormatException: 金额必须为非负数且最多两位小数");
}

void TestPayablePayment::refusesRowsBeforeThePreview()
{
    QFETCH(QList<DesktopProjectPayableRow>, rows);
    QFETCH(QString, error);
    PayableWorld world;
    auto mayPay = std::make_shared<std::atomic<bool>>(true);
    auto payment = paymentOver(world, mayPay);
    auto preview = payment->preview(rows);
    QVERIFY(waitForTask(preview));
    QCOMPARE(payment->error().value_or(QString()), error);
    QVERIFY(payment->items().isEmpty());
    // The empty log is the point of the test: rows that fail the local checks must not cost a
    // request.
    QVERIFY(world.routes->bodies("preview").empty());
}

// Every reply here answers a request for 1001 and 1002. Too few lines has its own message, while a
// repeated key, a foreign key and an excessive amount share the identity message.
void TestPayablePayment::refusesMalformedPreviews_data()
{
    QTest::addColumn<OrderedJson>("data");
    QTest::addColumn<QString>("error");
    const OrderedJson line1 = {{"sourceKey", "1001"}, {"unpaidAmount", "100"}, {"paymentAmount", "100"}};
    const OrderedJson line2 = {{"sourceKey", "1002"}, {"unpaidAmount", "200"}, {"paymentAmount", "50"}};
    const QString identity = QStringLiteral("FormatException: 付款预览身份或金额异常，请刷新重试");
    QTest::newRow("one missing") << OrderedJson{{"detailList", {line1}}}
                                 << QStringLiteral("FormatException: 付款预览缺少所选记录");
    // Two lines for two rows, so the count is right and only a check for distinct keys can catch
    // this.
    QTest::newRow("repeated") << OrderedJson{{"detailList", {line1, line1}}} << identity;
    OrderedJson other = line2;
    other["sourceKey"] = "9999";
    QTest::newRow("not asked") << OrderedJson{{"detailList", {line1, other}}} << identity;
    // The payment is one cent above the unpaid amount, 20001 against 20000 cents, which sits just
    // past the limit.
    OrderedJson over = line2;
    over["paymentAmount"] = "200.01";
    QTest::newRow("more than unpaid") << OrderedJson{{"detailList", {line1, over}}} << identity;
    // A null list is a malformed response, whereas a list with a text among its lines is a
    // malformed line; the messages keep the two apart.
    QTest::newRow("no list") << OrderedJson{{"detailList", nullptr}}
                             << QStringLiteral("FormatException: 付款预览响应格式异常");
    QTest::newRow("no object") << OrderedJson{{"detailList", {line1, "x"}}}
                               << QStringLiteral("FormatException: 付款预览明细异常");
}

void TestPayablePayment::refusesMalformedPreviews()
{
    QFETCH(OrderedJson, data);
    QFETCH(QString, error);
    PayableWorld world;
    // Only the data part varies; the envelope always reports success, so the refusal has to come
    // from the controller's side and not from the response code.
    world.routes->change([data](PayableRoutesSeed &seed) {
        seed.replies["POST /erp/finance/batch-payment/preview"] = {{"code", 200}, {"data", data}};
    });
    auto payment = paymentOver(world, std::make_shared<std::atomic<bool>>(true));
    auto preview = payment->preview({seededRow(world, "1001"), seededRow(world, "1002")});
    QVERIFY(waitForTask(preview));
    QCOMPARE(payment->error().value_or(QString()), error);
    // Several of the replies begin with a good line for 1001. It must not survive on its own: a
    // preview is taken whole or not at all.
    QVERIFY(payment->items().isEmpty());
}

void TestPayablePayment::proposesTheUnpaidAmountWithoutAPaymentAmount()
{
    // Covers the lenient side of the parsing: blanks around the key are trimmed, the number 12.5
    // becomes 1250 cents, and a null payment amount falls back to the unpaid amount, so both cent
    // fields are equal.
    const DesktopPayablePaymentItem item = DesktopPayablePaymentItem::fromJson(
        {{"sourceKey", " 1001 "}, {"userName", "甲"}, {"unpaidAmount", 12.5}, {"paymentAmount", nullptr}});
    QCOMPARE(item.sourceKey, QStringLiteral("1001"));
    QCOMPARE(item.payeeName, QStringLiteral("甲"));
    QCOMPARE(item.unpaidCents, qint64(1250));
    QCOMPARE(item.proposedCents, qint64(1250));
}

void TestPayablePayment::paysThroughTheService()
{
    PayableWorld world;
    auto payment = paymentOver(world, std::make_shared<std::atomic<bool>>(true));
    auto preview = payment->preview({seededRow(world, "1001"), seededRow(world, "1002")});
    QVERIFY(waitForTask(preview));
    QVERIFY2(!payment->error(), qPrintable(payment->error().value_or(QString())));
    // The keys keep the order in which the rows were given, and the request body below repeats
    // that order.
    QCOMPARE(payment->sourceKeys(), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    QCOMPARE(payment->items().size(), qsizetype(2));
    // The service proposes 1200.50 for 1001, held as 120050 whole cents so that later comparisons
    // are exact.
    QCOMPARE(payment->items()[0].proposedCents, qint64(120050));
    QCOMPARE(world.routes->bodies("preview").back().dump(),
             std::string(R"({"businessType":"payable","sourceKeys":["1001","1002"]})"));

    // Both amounts are below the proposal, so this is a part payment. The typed text "0.5" has a
    // single decimal and must count as 50 cents, not 5.
    const Outcome<bool> paid = awaitOutcome(payment->submit(
        {{QStringLiteral("1001"), QStringLiteral("100")}, {QStringLiteral("1002"), QStringLiteral("0.5")}}));
    QVERIFY(paid.value.value_or(false));
    QVERIFY(payment->isSubmitted());
    // Amounts leave as JSON numbers, 100.0 and 0.5, although they were typed as text. The adjacent
    // raw strings form one body, and comparing it as text also pins the order of the keys.
    QCOMPARE(world.routes->bodies("save").back().dump(),
             std::string(
                 R"({"businessType":"payable","sourceKeys":["1001","1002"],"payableItems":[)"
                 R"({"sourceKey":"1001","paymentAmount":100.0},{"sourceKey":"1002","paymentAmount":0.5}]})"));
    // The amounts moved and the payables are held by the new application.
    const OrderedJson moved = *world.routes->payable("1002");
    // Paying 0.50 lifts the paid amount from 100.00 to 100.50 and lowers the unpaid one from
    // 200.00 to 199.50, so their sum stays at 300.00.
    QCOMPARE(moved.value("paidAmount", std::string()), std::string("100.50"));
    QCOMPARE(moved.value("unpaidAmount", std::string()), std::string("199.50"));
    QVERIFY(!moved.value("paymentApplyId", std::string()).empty());
    // Submitted is final.
    QVERIFY(!awaitOutcome(payment->submit({})).value.value_or(true));
}

// Two kinds of refusal: text that reads as money but lies outside the allowed range is a bad
// state, and text that is not money at all is a format error.
void TestPayablePayment::refusesAmountsWithNothingSent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::newRow("zero") << QStringLiteral("0")
                          << QStringLiteral("Bad state: 付款金额必须大于零且不超过未付金额");
    // Payable 1001 has 1200.50 unpaid, so this is the smallest amount above the limit.
    QTest::newRow("above") << QStringLiteral("1200.51")
                           << QStringLiteral("Bad state: 付款金额必须大于零且不超过未付金额");
    QTest::newRow("three decimals") << QStringLiteral("1.001")
                                    << QStringLiteral("FormatException: 金额必须为非负数且最多两位小数");
    QTest::newRow("empty") << QString() << QStringLiteral("FormatException: 金额必须为非负数且最多两位小数");
}

void TestPayablePayment::refusesAmountsWithNothingSent()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    PayableWorld world;
    auto payment = paymentOver(world, std::make_shared<std::atomic<bool>>(true));
    auto preview = payment->preview({seededRow(world, "1001")});
    QVERIFY(waitForTask(preview));
    const Outcome<bool> paid = awaitOutcome(payment->submit({{QStringLiteral("1001"), typed}}));
    QVERIFY(!paid.value.value_or(true));
    QCOMPARE(payment->error().value_or(QString()), error);
    QVERIFY(world.routes->bodies("save").empty());
    // The preview stays for another try.
    QCOMPARE(payment->items().size(), qsizetype(1));
    // An empty map holds no amount for 1001. This is refused with the message about loading the
    // preview first, even though the item is still loaded.
    QVERIFY(!awaitOutcome(payment->submit({})).value.value_or(true));
    QCOMPARE(payment->error().value_or(QString()), QStringLiteral("Bad state: 请先加载付款预览"));
}

void TestPayablePayment::exportsThePreview()
{
    PayableWorld world;
    auto payment = paymentOver(world, std::make_shared<std::atomic<bool>>(true));
    auto preview = payment->preview({seededRow(world, "1001")});
    QVERIFY(waitForTask(preview));
    // The typed 10.00 differs from the proposed 1200.50 on purpose, so the body check below can
    // tell which of the two was exported.
    const Outcome<std::optional<QByteArray>> bytes =
        awaitOutcome(payment->exportPreview({{QStringLiteral("1001"), QStringLiteral("10.00")}}));
    QVERIFY2(!payment->error(), qPrintable(payment->error().value_or(QString())));
    // Two layers of optional are opened here: the outcome must have a value, and that value must
    // hold bytes. PK are the first two bytes of a ZIP archive, which tells a real file from an
    // error text.
    QVERIFY(bytes.value && *bytes.value && bytes.value->value().startsWith("PK"));
    // The fallbacks cannot hide a missing field: a null in place of the list makes at(0) throw,
    // and 0.0 differs from the expected 10.0.
    QCOMPARE(world.routes->bodies("export")
                 .back()
                 .value("payableItems", OrderedJson())
                 .at(0)
                 .value("paymentAmount", 0.0),
             10.0);
}

// The right is absent from the start and the row is otherwise payable, so the missing right alone
// stops the preview, before anything is sent.
void TestPayablePayment::refusesOnceThePayRightWent()
{
    PayableWorld world;
    auto mayPay = std::make_shared<std::atomic<bool>>(false);
    auto payment = paymentOver(world, mayPay);
    auto preview = payment->preview({seededRow(world, "1001")});
    QVERIFY(waitForTask(preview));
    QCOMPARE(payment->error().value_or(QString()), QStringLiteral("Bad state: 当前无挂账付款权限"));
    QVERIFY(world.routes->bodies("preview").empty());
}

APP_TEST_MAIN(TestPayablePayment)
#include "test_payable_payment.moc"
