/*
 * Drives DesktopPayableInvoiceController against a stubbed service and checks what it reports and
 * what it sends. A PayableWorld supplies the client operations and the routes; invoicesOf wraps
 * the operations in a repository, and each controller is bound to one payable key and a predicate
 * for the edit right. Load and save run as tasks, so a test waits for the result before it reads
 * records or errors. Canned replies have to be in place before the call, and the recorded bodies
 * and queries are read after it.
 */
#include "features/finance_actions/desktop_payable_invoice.h"

#include "payable_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Only the raw GET and the PUT are handed on: the records are read with the first and the status
// is saved with the second.
std::shared_ptr<const DesktopPayableInvoiceRepository> invoicesOf(const PayableWorld &world)
{
    const ApiOperations operations = world.operations();
    return std::make_shared<const DesktopPayableInvoiceRepository>(
        DesktopPayableInvoiceApi(operations.rawGet, operations.put));
}

} // namespace

// The invoice status of a payable: its label, its records and save with their refusals, and the
// controller of one records dialog or one save under the edit right.
class TestPayableInvoice : public QObject
{
    Q_OBJECT

private slots:
    void labelsTheCodes_data();
    void labelsTheCodes();
    void readsTheRecords_data();
    void readsTheRecords();
    void savesAStatus();
    void refusesBeforeSending_data();
    void refusesBeforeSending();
    void asksTheEditRightAroundEveryCall();
};

// Blank and unknown codes part ways here. Two spaces count as no code and give 未设置, yet " issued"
// is not trimmed into a match: it gets the unrecognised label, with its leading blank kept inside
// the brackets.
void TestPayableInvoice::labelsTheCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("issued") << QStringLiteral("issued") << QStringLiteral("已开");
    QTest::newRow("unissued") << QStringLiteral("unissued") << QStringLiteral("未开");
    QTest::newRow("not required") << QStringLiteral("not_required") << QStringLiteral("无需");
    QTest::newRow("empty") << QString() << QStringLiteral("未设置");
    QTest::newRow("blanks") << QStringLiteral("  ") << QStringLiteral("未设置");
    QTest::newRow("unknown") << QStringLiteral("all_issued") << QStringLiteral("未识别（all_issued）");
    QTest::newRow("as given") << QStringLiteral(" issued") << QStringLiteral("未识别（ issued）");
}

void TestPayableInvoice::labelsTheCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(payableInvoiceLabel(code), label);
}

// The string "200" and the number 0 both pass as success codes: the first yields an empty list,
// the second gets as far as the check of data. A refusal shows msg, or a fallback text when msg is
// absent. The braces around 1 build an array holding a number, so the list is there but its entry
// is no object.
void TestPayableInvoice::readsTheRecords_data()
{
    QTest::addColumn<OrderedJson>("body");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("empty") << OrderedJson{{"code", "200"}, {"data", OrderedJson::array()}}
                           << QStringLiteral("0 records");
    QTest::newRow("refused") << OrderedJson{{"code", 500}, {"msg", "失败"}}
                             << QStringLiteral("Bad state: 失败");
    QTest::newRow("refused without msg")
        << OrderedJson{{"code", 500}} << QStringLiteral("Bad state: 读取变更记录失败");
    QTest::newRow("no data") << OrderedJson{{"code", 0}}
                             << QStringLiteral("FormatException: 变更记录响应格式异常");
    QTest::newRow("no object") << OrderedJson{{"code", 0}, {"data", {1}}}
                               << QStringLiteral("FormatException: 变更记录格式异常");
}

void TestPayableInvoice::readsTheRecords()
{
    QFETCH(OrderedJson, body);
    QFETCH(QString, outcome);
    PayableWorld world;
    world.routes->change([body](PayableRoutesSeed &seed) {
        seed.replies["GET /erp/purchase/payable/invoice-status-records"] = body;
    });
    DesktopPayableInvoiceController controller([] { return true; }, QStringLiteral("1002"),
                                               invoicesOf(world));
    auto load = controller.load();
    QVERIFY(waitForTask(load));
    // One text covers both results: the error if there is one, otherwise the record count. An
    // unexpected error therefore shows its own message in the failed comparison.
    QCOMPARE(controller.error().value_or(QString::number(controller.records().size()) +
                                         QStringLiteral(" records")),
             outcome);
}

void TestPayableInvoice::savesAStatus()
{
    PayableWorld world;
    DesktopPayableInvoiceController controller([] { return true; }, QStringLiteral("1001"),
                                               invoicesOf(world));
    const Outcome<bool> saved = awaitOutcome(controller.save(QStringLiteral("issued")));
    // An outcome without a value fails both checks of this test. Here value_or(false) sees to
    // that, and for the second save value_or(true) under the negation does, so that save has to
    // finish with a real false.
    QVERIFY(saved.value.value_or(false));
    // Comparing the dumped text fixes the order of the keys and rules out extra fields, besides
    // checking the values.
    QCOMPARE(world.routes->bodies("invoice-status").back().dump(),
             std::string(R"({"recordKey":"1001","invoiceStatus":"issued"})"));
    QCOMPARE(world.routes->payable("1001")->value("invoiceStatus", std::string()), std::string("issued"));
    // A controller that saved saves no more.
    QVERIFY(!awaitOutcome(controller.save(QStringLiteral("unissued"))).value.value_or(true));
    // Still one body, so the second save was turned away before any request.
    QCOMPARE(world.routes->bodies("invoice-status").size(), std::size_t(1));
    auto load = controller.load();
    QVERIFY(waitForTask(load));
    // Loading remains possible after a save, and the one accepted save left exactly one record.
    QCOMPARE(controller.records().size(), qsizetype(1));
    QCOMPARE(controller.records()[0].newInvoiceStatus, QStringLiteral("issued"));
    QCOMPARE(controller.records()[0].createByName, QStringLiteral("演示管理员"));
}

void TestPayableInvoice::refusesBeforeSending_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("records of no key")
        << QStringLiteral("  ") << QString() << QStringLiteral("Invalid argument(s): 缺少挂账记录");
    QTest::newRow("save of no key") << QString() << QStringLiteral("issued")
                                    << QStringLiteral("Invalid argument(s): 挂账记录或发票状态无效");
    QTest::newRow("unknown status") << QStringLiteral("1001") << QStringLiteral("all_issued")
                                    << QStringLiteral("Invalid argument(s): 挂账记录或发票状态无效");
}

void TestPayableInvoice::refusesBeforeSending()
{
    QFETCH(QString, key);
    QFETCH(QString, status);
    QFETCH(QString, error);
    PayableWorld world;
    DesktopPayableInvoiceController controller([] { return true; }, key, invoicesOf(world));
    // An empty status column picks the load path and any other value the save path. Each path
    // reports through its own accessor, error() or saveError().
    if (status.isEmpty()) {
        auto load = controller.load();
        QVERIFY(waitForTask(load));
        QCOMPARE(controller.error().value_or(QString()), error);
    } else {
        QVERIFY(!awaitOutcome(controller.save(status)).value.value_or(true));
        QCOMPARE(controller.saveError().value_or(QString()), error);
    }
    // Both logs are checked whichever path ran, as a local refusal must cause neither a read nor a
    // write.
    QVERIFY(world.routes->queries("invoice-status-records").empty());
    QVERIFY(world.routes->bodies("invoice-status").empty());
}

void TestPayableInvoice::asksTheEditRightAroundEveryCall()
{
    PayableWorld world;
    // The route handler and the controller's predicate share this flag; being atomic, it may be
    // written and read on different threads.
    auto mayEdit = std::make_shared<std::atomic<bool>>(true);
    // The right goes while the records are on their way.
    world.fixture.service.on("GET", "/erp/purchase/payable/invoice-status-records",
                             [mayEdit, routes = world.routes](const ServiceRequest &request) {
                                 // The right is still held when the request leaves and gone before
                                 // the answer is built. Only a check after the call can then
                                 // produce the expected error, and the records of a good answer
                                 // have to be dropped.
                                 mayEdit->store(false);
                                 return routes->invoiceRecords(request);
                             });
    DesktopPayableInvoiceController controller([mayEdit] { return mayEdit->load(); }, QStringLiteral("1002"),
                                               invoicesOf(world));
    auto load = controller.load();
    QVERIFY(waitForTask(load));
    QCOMPARE(controller.error().value_or(QString()), QStringLiteral("Bad state: 当前无发票状态编辑权限"));
    QVERIFY(controller.records().isEmpty());
    // The flag stays off, so this save fails on the check before the call and sends nothing.
    QVERIFY(!awaitOutcome(controller.save(QStringLiteral("issued"))).value.value_or(true));
    QCOMPARE(controller.saveError().value_or(QString()), QStringLiteral("Bad state: 当前无发票状态编辑权限"));
    QVERIFY(world.routes->bodies("invoice-status").empty());
}

// The moc file is included below because the Q_OBJECT class lives in a source file; without it the
// meta-object code would be missing at link time.
APP_TEST_MAIN(TestPayableInvoice)
#include "test_payable_invoice.moc"
