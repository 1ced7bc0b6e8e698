/*
 * Tests marking receivable batches as received on two levels. The request builders are checked
 * without sending anything, for their refusal texts and the exact JSON they produce. The
 * controller is then driven over the routes of a ReceivableWorld: a test reads a batch from the
 * board, hands it over with a refresh callback, submits, and compares the recorded request bodies
 * and stored amounts with the controller's state. Each test that needs a world makes its own, so
 * scripted failures and moved amounts stay inside that test.
 */
#include "core/errors.h"
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"
#include "features/payables_receivables/desktop_receivable_receipt_request.h"

#include "receivable_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

namespace {

// Whether the task finished in time (it is kept until then).
bool receiptTaskDone(QCoro::Task<void> task)
{
    return waitForTask(task);
}

using OrderedJson = nlohmann::ordered_json;

// Sets only the relation id and the invoice status, from which the expected items of a full
// receipt follow; the other fields keep their defaults.
DesktopReceivableProjectItem project(const QString &id, const QString &invoiceStatus)
{
    DesktopReceivableProjectItem item;
    item.relationId = id;
    item.invoiceStatus = invoiceStatus;
    return item;
}

// A batch that may still be marked: 1000.00 invoiced, 100.00 of it unreceived.
DesktopReceivableDetail markable()
{
    DesktopReceivableDetail detail;
    detail.invoiceApplyId = QStringLiteral("12");
    detail.applyType = QStringLiteral("project");
    // The three amounts agree (900.00 + 100.00 = 1000.00), and the unreceived 100.00 is the
    // ceiling the partial amount rows are measured against.
    detail.invoiceAmount = QStringLiteral("1000.00");
    detail.receivedAmount = QStringLiteral("900.00");
    detail.unreceivedAmount = QStringLiteral("100.00");
    detail.receiptStatus = QStringLiteral("unreceived");
    // One item per case of the full receipt: "advance" is sent as it is, "unissued" is left out,
    // "all_issued" is sent as "all_received", and an item without a relation id is left out
    // whatever its status.
    detail.relationItems = {project(QStringLiteral("1"), QStringLiteral("advance")),
                            project(QStringLiteral("2"), QStringLiteral("unissued")),
                            project(QStringLiteral("3"), QStringLiteral("all_issued")),
                            project(QString(), QStringLiteral("final"))};
    return detail;
}

// Turns a builder's result into one text, so accepted and refused rows fit the same expected
// column. Only FormatError counts as a refusal; another exception type passes through and fails
// the test.
QString refusalOf(const std::function<void()> &build)
{
    try {
        build();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QStringLiteral("<accepted>");
}

// A world's board detail as the service reads it.
DesktopReceivableDetail detailOf(ReceivableWorld &world, const QString &id)
{
    const Outcome<DesktopReceivableDetail> detail = awaitOutcome(world.repository()->loadDetail(id));
    // The value is dereferenced below, so a failed read has to end the run here. QVERIFY is no
    // option in a function that returns a value, because it leaves with a plain return.
    if (detail.error) {
        qFatal("%s", qPrintable(failureOf(detail.error)));
    }
    return *detail.value;
}

} // namespace

// The receipt requests with their checks in order, the secure key, and the
// receipt controller over the routes: one pending request resent unchanged with
// its key, the refusals answered with nothing sent, the refresh after the
// service took it and its failure apart.
class TestReceivableReceipts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // per row, so the two names must change together.
    void checksTheBatchInOrder_data();
    void checksTheBatchInOrder();
    void buildsAFullReceipt();
    void refusesAFullReceiptWithoutProjects();
    void checksThePartialAmount_data();
    void checksThePartialAmount();
    void sendsThePartialAmountAsANumber();
    void makesASecureKey();
    void takesAPartialReceipt();
    void resendsTheFailedRequestUnchanged();
    void refusesASecondRequestWhilePending();
    void answersARefusalWithNothingSent();
    void marksAFullReceiptPending();
    void keepsTheRefreshFailureApart();
    void sendsTheAvReceiptsToTheAvRoutes();
};

void TestReceivableReceipts::checksTheBatchInOrder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // The first three rows also break the checks that come after the one they name. This row is
    // received, pending and without an amount as well, yet must answer with the missing id, which
    // proves the order: id, receipt status, pending mark, amount.
    QTest::newRow("no id first") << QStringLiteral(" ") << QStringLiteral("all_received") << true
                                 << QStringLiteral("0") << QStringLiteral("当前发票批次缺少唯一标识");
    QTest::newRow("marked") << QStringLiteral("12") << QStringLiteral("all_received") << true
                            << QStringLiteral("0") << QStringLiteral("当前批次已标记回款");
    QTest::newRow("pending") << QStringLiteral("12") << QString() << true << QStringLiteral("0")
                             << QStringLiteral("当前批次已有标记回款审批中");
    // Zero can be read as an amount but is refused as incorrect, while "n/a" and "-5" below count
    // as unreadable and get a different text.
    QTest::newRow("zero amount") << QStringLiteral("12") << QStringLiteral("unreceived") << false
                                 << QStringLiteral("0.00") << QStringLiteral("当前批次开票金额不正确");
    QTest::newRow("no amount") << QStringLiteral("12") << QStringLiteral("unreceived") << false
                               << QStringLiteral("n/a") << QStringLiteral("开票金额无效，请刷新详情后重试");
    QTest::newRow("negative amount") << QStringLiteral("12") << QStringLiteral("unreceived") << false
                                     << QStringLiteral("-5")
                                     << QStringLiteral("开票金额无效，请刷新详情后重试");
}

void TestReceivableReceipts::checksTheBatchInOrder()
{
    QFETCH(QString, id);
    QFETCH(QString, status);
    QFETCH(bool, pending);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // Starts from a batch that passes, so only the row's four fields can cause the refusal.
    DesktopReceivableDetail detail = markable();
    detail.invoiceApplyId = id;
    detail.receiptStatus = status;
    detail.receiptMarkPending = pending;
    detail.invoiceAmount = amount;
    QCOMPARE(refusalOf([&] { DesktopReceivableReceiptRequest::full(detail); }), expected);
    // The partial builder must refuse with the same text. Its amount "1" and key "k" are valid, so
    // its own checks cannot answer in place of the batch checks.
    QCOMPARE(refusalOf([&] {
                 DesktopReceivableReceiptRequest::partial(QStringLiteral("1"), detail, QStringLiteral("k"));
             }),
             expected);
}

void TestReceivableReceipts::buildsAFullReceipt()
{
    const DesktopReceivableReceiptRequest request = DesktopReceivableReceiptRequest::full(markable());
    QCOMPARE(request.mode, DesktopReceiptMode::full);
    QCOMPARE(request.invoiceApplyId, QStringLiteral("12"));
    // Comparing the dumped text pins the order of the items and of their keys along with the
    // values. Items 1 and 3 of the four remain.
    QCOMPARE(QString::fromStdString(request.body.dump()),
             QStringLiteral(R"({"items":[{"relationId":"1","receiptStatus":"advance"},)"
                            R"({"relationId":"3","receiptStatus":"all_received"}]})"));
}

void TestReceivableReceipts::refusesAFullReceiptWithoutProjects()
{
    DesktopReceivableDetail detail = markable();
    // The only item is unissued, so nothing is left to mark once the items are filtered.
    detail.relationItems = {project(QStringLiteral("2"), QStringLiteral("unissued"))};
    QCOMPARE(refusalOf([&] { DesktopReceivableReceiptRequest::full(detail); }),
             QStringLiteral("当前批次没有可标记回款的项目"));
    // The same items under "no_project" are accepted with an empty list, so an empty list is a
    // refusal only for a batch of projects.
    detail.applyType = QStringLiteral("no_project");
    const DesktopReceivableReceiptRequest request = DesktopReceivableReceiptRequest::full(detail);
    QCOMPARE(QString::fromStdString(request.body.dump()), QStringLiteral(R"({"items":[]})"));
}

void TestReceivableReceipts::checksThePartialAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString key = QStringLiteral("k-1");
    // A third decimal place is refused, not rounded.
    QTest::newRow("three places") << QStringLiteral("12.345") << key
                                  << QStringLiteral("请输入最多两位小数的回款金额");
    // What the input holds while it is typed reads as the amount, as in every money field.
    QTest::newRow("trailing point") << QStringLiteral("12.") << key << QStringLiteral("<accepted>");
    QTest::newRow("leading point") << QStringLiteral(".5") << key << QStringLiteral("<accepted>");
    // The comma is read as grouping, so the text means 1000 and fails for exceeding 100.00, not
    // for its form.
    QTest::newRow("grouped") << QStringLiteral("1,000") << key
                             << QStringLiteral("部分回款金额不能超过当前未回款金额");
    QTest::newRow("negative") << QStringLiteral("-5") << key
                              << QStringLiteral("请输入最多两位小数的回款金额");
    // Zero is well formed, so it gets its own text instead of the one about decimal places.
    QTest::newRow("zero") << QStringLiteral("0") << key << QStringLiteral("部分回款金额必须大于零");
    QTest::newRow("zero places") << QStringLiteral("0.00") << key << QStringLiteral("部分回款金额必须大于零");
    // Surrounding spaces are ignored and the whole unreceived amount is allowed; the next row is a
    // single cent more and is refused.
    QTest::newRow("all of it") << QStringLiteral(" 100 ") << key << QStringLiteral("<accepted>");
    QTest::newRow("beyond") << QStringLiteral("100.01") << key
                            << QStringLiteral("部分回款金额不能超过当前未回款金额");
    // The amount is valid in both key rows, so the refusal can only come from the key. A key of
    // spaces counts as empty.
    QTest::newRow("blank key") << QStringLiteral("1") << QStringLiteral(" ")
                               << QStringLiteral("回款请求标识无效");
    // 65 characters are too many; no row pins the longest key that still passes.
    QTest::newRow("long key") << QStringLiteral("1") << QString(65, QLatin1Char('a'))
                              << QStringLiteral("回款请求标识无效");
}

void TestReceivableReceipts::checksThePartialAmount()
{
    QFETCH(QString, amount);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(refusalOf([&] { DesktopReceivableReceiptRequest::partial(amount, markable(), key); }), expected);
}

void TestReceivableReceipts::sendsThePartialAmountAsANumber()
{
    // The amount goes out as a JSON number, without quotes or added decimals, and the key loses
    // its surrounding spaces.
    const DesktopReceivableReceiptRequest whole =
        DesktopReceivableReceiptRequest::partial(QStringLiteral("12"), markable(), QStringLiteral(" k "));
    QCOMPARE(QString::fromStdString(whole.body.dump()),
             QStringLiteral(R"({"receiptAmount":12,"idempotencyKey":"k"})"));
    // A fraction must keep its short form: 0.1, neither 0.10 nor a long binary expansion.
    const DesktopReceivableReceiptRequest cents =
        DesktopReceivableReceiptRequest::partial(QStringLiteral("0.1"), markable(), QStringLiteral("k"));
    QCOMPARE(QString::fromStdString(cents.body.dump()),
             QStringLiteral(R"({"receiptAmount":0.1,"idempotencyKey":"k"})"));
}

void TestReceivableReceipts::makesASecureKey()
{
    const QString first = DesktopReceivableReceiptRequest::newIdempotencyKey();
    const QString second = DesktopReceivableReceiptRequest::newIdempotencyKey();
    // 32 lowercase hex digits, which stays below the length refused in the key rows above.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
    QVERIFY(first != second);
    // One key per opening, kept for its retries.
    ReceivableWorld world;
    // The key is there before anything is submitted, so it belongs to the controller and not to a
    // single request.
    DesktopReceivableReceiptController receipt(
        markable(), []() -> QCoro::Task<void> { co_return; }, world.repository());
    QCOMPARE(receipt.idempotencyKey().size(), qsizetype(32));
}

void TestReceivableReceipts::takesAPartialReceipt()
{
    ReceivableWorld world;
    // Captured by reference in the callback, so it is declared before the controller and outlives
    // it.
    int refreshes = 0;
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")),
        [&refreshes]() -> QCoro::Task<void> {
            ++refreshes;
            co_return;
        },
        world.repository());
    const Outcome<bool> taken = awaitOutcome(receipt.submitPartial(QStringLiteral("500.5")));
    QVERIFY(taken.value.value_or(false));
    QVERIFY(receipt.isSubmitted());
    // The refresh has already run when the submission reports its outcome.
    QCOMPARE(refreshes, 1);
    const OrderedJson body = world.routes->bodies("partial-receipt").back();
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"receiptAmount":500.5,"idempotencyKey":")") + receipt.idempotencyKey() +
                 QStringLiteral(R"("})"));
    // The amounts moved.
    const std::optional<OrderedJson> row = world.routes->row(false, "101");
    // The stored row moves by what was sent: 1000.00 + 500.50 = 1500.50 received, and 2500.50 -
    // 500.50 = 2000.00 still open.
    QCOMPARE(QString::fromStdString(row->value("receivedAmount", std::string())), QStringLiteral("1500.50"));
    QCOMPARE(QString::fromStdString(row->value("unreceivedAmount", std::string())),
             QStringLiteral("2000.00"));
    // Nothing more is sent once taken.
    QVERIFY(!awaitOutcome(receipt.retry()).value.value_or(true));
    QCOMPARE(world.routes->bodies("partial-receipt").size(), std::size_t(1));
}

void TestReceivableReceipts::resendsTheFailedRequestUnchanged()
{
    ReceivableWorld world;
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // The entry is keyed by method and path and fails one request only, so the retry below
        // succeeds without further scripting.
        seed.failOnce["POST /erp/finance/query/receivable/101/partial-receipt"] = "回款服务繁忙";
    });
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")), []() -> QCoro::Task<void> { co_return; }, world.repository());
    // A failed submission answers false. The default of true makes an outcome without a value fail
    // this check too, so a lost answer cannot pass for a refusal.
    QVERIFY(!awaitOutcome(receipt.submitPartial(QStringLiteral("20"))).value.value_or(true));
    QVERIFY(receipt.error().value_or(QString()).contains(QStringLiteral("回款服务繁忙")));
    // The failed request is kept, because retry sends this stored one and does not build another.
    QVERIFY(receipt.pending().has_value());
    QVERIFY(awaitOutcome(receipt.retry()).value.value_or(false));
    const std::vector<OrderedJson> sent = world.routes->bodies("partial-receipt");
    QCOMPARE(sent.size(), std::size_t(2));
    // The whole bodies are compared, key included: the service may have booked a request whose
    // answer was lost, and only an unchanged key lets it recognise the repeat.
    QCOMPARE(sent[0], sent[1]);
    QCOMPARE(QString::fromStdString(sent[1].value("idempotencyKey", std::string())),
             receipt.idempotencyKey());
    // 1000.00 + 20.00: two requests arrived, but the amount was added once.
    QCOMPARE(QString::fromStdString(world.routes->row(false, "101")->value("receivedAmount", std::string())),
             QStringLiteral("1020.00"));
}

void TestReceivableReceipts::refusesASecondRequestWhilePending()
{
    ReceivableWorld world;
    world.routes->change([](ReceivableRoutesSeed &seed) {
        seed.failOnce["POST /erp/finance/query/receivable/101/partial-receipt"] = "回款服务繁忙";
    });
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")), []() -> QCoro::Task<void> { co_return; }, world.repository());
    // The failure leaves the partial request pending, and that is what blocks the full receipt on
    // the next line.
    QVERIFY(!awaitOutcome(receipt.submitPartial(QStringLiteral("20"))).value.value_or(true));
    QVERIFY(!awaitOutcome(receipt.submitFull()).value.value_or(true));
    QCOMPARE(receipt.error().value_or(QString()), QStringLiteral("已有待确认的回款请求，请重试原请求"));
    // The refusal comes before sending, so the full receipt route has seen nothing.
    QVERIFY(world.routes->bodies("receipt-status").empty());
}

void TestReceivableReceipts::answersARefusalWithNothingSent()
{
    ReceivableWorld world;
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")), []() -> QCoro::Task<void> { co_return; }, world.repository());
    // The builder refuses this amount, and the controller passes the builder's text on as its
    // error.
    QVERIFY(!awaitOutcome(receipt.submitPartial(QStringLiteral("12.345"))).value.value_or(true));
    QCOMPARE(receipt.error().value_or(QString()), QStringLiteral("请输入最多两位小数的回款金额"));
    // Unlike a failed send, a refusal leaves nothing pending, so there is nothing to retry and no
    // block on the other mode.
    QVERIFY(!receipt.pending());
    QVERIFY(world.routes->bodies("partial-receipt").empty());
    // The mode stays free: a full receipt may follow.
    QVERIFY(awaitOutcome(receipt.submitFull()).value.value_or(false));
    // The successful submission also clears the error left by the refusal.
    QVERIFY(!receipt.error());
}

void TestReceivableReceipts::marksAFullReceiptPending()
{
    ReceivableWorld world;
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")), []() -> QCoro::Task<void> { co_return; }, world.repository());
    QVERIFY(awaitOutcome(receipt.submitFull()).value.value_or(false));
    QCOMPARE(QString::fromStdString(world.routes->bodies("receipt-status").back().dump()),
             QStringLiteral(R"({"items":[{"relationId":"501","receiptStatus":"advance"},)"
                            R"({"relationId":"502","receiptStatus":"final"}]})"));
    // Read again from the service, since the first controller was given the detail as it stood
    // before the mark.
    const DesktopReceivableDetail after = detailOf(world, QStringLiteral("101"));
    QVERIFY(after.receiptMarkPending);
    // A batch whose mark waits is refused before anything is sent.
    DesktopReceivableReceiptController again(
        after, []() -> QCoro::Task<void> { co_return; }, world.repository());
    QVERIFY(!awaitOutcome(again.submitFull()).value.value_or(true));
    QCOMPARE(again.error().value_or(QString()), QStringLiteral("当前批次已有标记回款审批中"));
    // Still the one request of the first controller.
    QCOMPARE(world.routes->bodies("receipt-status").size(), std::size_t(1));
}

void TestReceivableReceipts::keepsTheRefreshFailureApart()
{
    ReceivableWorld world;
    int refreshes = 0;
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("101")),
        [&refreshes]() -> QCoro::Task<void> {
            // Only the first refresh fails, so the repeated one below can succeed.
            if (++refreshes == 1) {
                throw StateError(QStringLiteral("获取应收列表失败"));
            }
            co_return;
        },
        world.repository());
    // The submission still answers true, because the service took the receipt. Reporting the
    // failed refresh as a failed receipt would invite sending the money twice.
    QVERIFY(awaitOutcome(receipt.submitPartial(QStringLiteral("1"))).value.value_or(false));
    QVERIFY(receipt.isSubmitted());
    QVERIFY(receipt.refreshError().value_or(QString()).contains(QStringLiteral("获取应收列表失败")));
    // Repeats the refresh alone and clears its error; the receipt is not submitted again.
    QVERIFY(receiptTaskDone(receipt.refreshSavedData()));
    QVERIFY(!receipt.refreshError());
    QCOMPARE(refreshes, 2);
    // The receipt itself went once.
    QCOMPARE(world.routes->bodies("partial-receipt").size(), std::size_t(1));
}

void TestReceivableReceipts::sendsTheAvReceiptsToTheAvRoutes()
{
    // The flag puts the world in the av domain, whose board holds batch 202.
    ReceivableWorld world(true);
    DesktopReceivableReceiptController receipt(
        detailOf(world, QStringLiteral("202")), []() -> QCoro::Task<void> { co_return; }, world.repository());
    QVERIFY(awaitOutcome(receipt.submitPartial(QStringLiteral("50.25"))).value.value_or(false));
    // Counted by the full path, so a request sent to the erp route would not satisfy this check.
    QCOMPARE(world.fixture.service.requestCount("POST", "/av/finance/query/receivable/202/partial-receipt"),
             std::size_t(1));
    // 50.25 of the open 150.25 was received.
    QCOMPARE(QString::fromStdString(world.routes->row(true, "202")->value("unreceivedAmount", std::string())),
             QStringLiteral("100.00"));
}

// The Q_OBJECT class is defined in this source, so its moc output has to be included below;
// without it the meta-object that Qt Test finds the slots through would be missing.
APP_TEST_MAIN(TestReceivableReceipts)
#include "test_receivable_receipts.moc"
