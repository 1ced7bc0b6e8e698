/*
 * Runs the av inventory adapter against a local HTTP service and compares what it sent and what it
 * returned with expected values. Apart from the test of a refused session, each test works in a
 * world that installs the routes, signs in and only then creates the adapter, whose constructor
 * refuses a session outside the av domain. A test sets rights or canned replies in that world,
 * awaits operations and looks at the outcome and the recorded requests. Failures are compared as a
 * kind plus a message, so several cases also fix which check wins when more than one would fail.
 */
#include "core/errors.h"
#include "features/inventory/av_inventory_repositories.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The ordered JSON type keeps keys in the order they were written, which is why the tests can
// compare dumped bodies as exact text.
OrderedJson inventoryAvBody(const char *text)
{
    return ServiceBody::parse(text);
}

// Numbers are built from text so that a value such as 0.1 never passes through a double on its way
// into a test. The text is read as Latin-1, which is enough for digits, sign and point.
Decimal inventoryAvNumber(const char *text)
{
    return Decimal::fromText(QString::fromLatin1(text));
}

// The local service's av inventory, signed in to the av domain, with the five rights a test turns off
// as it goes.
struct AvInventoryWorld
{
    // The adapter is declared last and so destroyed first, while the fixture and the flags it
    // refers to still exist. Keep that order when adding members.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    bool mayAdjust = true;
    bool mayClear = true;
    bool mayExport = true;
    bool mayView = true;
    bool mayCreate = true;
    std::unique_ptr<AvInventoryRepositories> adapter;

    explicit AvInventoryWorld(InventorySeed seed = sampleInventorySeed())
    {
        // The routes are installed before the sign-in and the adapter. The returned state is kept
        // because tests later change replies and read recorded bodies through it.
        routes = installAvInventoryRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
        // The rights are passed as callbacks that read the flags through this, so a test can flip
        // a flag after construction and the next operation sees it. The world therefore has to
        // stay at the address where it was built.
        adapter = std::make_unique<AvInventoryRepositories>(
            [this] { return mayAdjust; }, [this] { return mayClear; }, [this] { return mayExport; },
            [this] { return mayView; }, [this] { return mayCreate; }, *fixture.scope(), *fixture.registry,
            fixture.client.get());
    }

    InventoryRepository &repository() { return *adapter->inventory(); }
    // Puts a canned body in place of the route's normal answer. The key is the method, a space and
    // the path, for example "GET /av/purchase/inventory/list"; a second call with the same key
    // replaces the first body.
    void reply(const std::string &key, const OrderedJson &body)
    {
        routes->change([&](InventorySeed &seed) { seed.replies[key] = body; });
    }
    std::size_t count(const char *method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    // Every request the service received, as "METHOD path".
    QStringList sent() const
    {
        // The lines keep the order in which the service lists its requests, so comparing the whole
        // list checks order and number as well as the paths.
        QStringList lines;
        for (const ServiceRequest &request : fixture.service.requests()) {
            lines.append(QString::fromStdString(request.method + " " + request.path));
        }
        return lines;
    }
};

// Builds an inbound entry whose id, name and unit are valid, leaving quantity, price and total to
// the case. Nothing is computed here: the caller supplies the total, so it can also be one that
// does not match the product.
InventoryConsumeSubmitBo inventoryAvEntry(const char *quantity, const char *price, const char *total)
{
    InventoryConsumeSubmitBo bo;
    bo.materialId = QStringLiteral("55");
    bo.materialName = QStringLiteral("C30 商品混凝土");
    bo.unitName = QStringLiteral("立方米");
    bo.operationType = QStringLiteral("inbound");
    bo.quantity = inventoryAvNumber(quantity);
    bo.unitPrice = inventoryAvNumber(price);
    bo.totalAmount = inventoryAvNumber(total);
    return bo;
}

} // namespace

// Lets the type be used as a test data column. The macro specialises a template, so it has to
// stand in the global namespace, outside the anonymous one above.
Q_DECLARE_METATYPE(InventoryConsumeSubmitBo)

// The av inventory adapter: where each operation goes, the rights and the scope around every request,
// the checks of the rows, options and bodies, and that nothing is sent when a check refuses.
class TestAvInventoryRepositories final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for
    // each row. Each row thus gets a fresh world, and no right, reply or request carries over to
    // the next one.
    void refusedOutsideAnAvSession();
    void routeTable();
    void otherReadsOfTheApiAreRefused();
    void pageRows_data();
    void pageRows();
    void rowsAsTheParsersReadThem();
    void detail_data();
    void detail();
    void optionsReadInPagesOf200_data();
    void optionsReadInPagesOf200();
    void optionChecks_data();
    void optionChecks();
    void submitChecks_data();
    void submitChecks();
    void submitEnvelope_data();
    void submitEnvelope();
    void stockActions_data();
    void stockActions();
    void rightsBeforeEachRequest_data();
    void rightsBeforeEachRequest();
    void exportPagesNeedTheExportRight();
    void replyAfterANewSignIn();
};

void TestAvInventoryRepositories::refusedOutsideAnAvSession()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    fixture.signIn();
    // All five rights are granted, so the refusal can only come from the session, which was opened
    // here without naming the av domain. It is thrown by the constructor itself, before any
    // operation is called.
    const auto yes = [] { return true; };
    const QString failure = thrownListText([&] {
        AvInventoryRepositories adapter(yes, yes, yes, yes, yes, *fixture.scope(), *fixture.registry,
                                        fixture.client.get());
    });
    QCOMPARE(failure, QStringLiteral("Invalid argument(s): 库存 AV 适配需要 AV 管理会话"));
}

void TestAvInventoryRepositories::routeTable()
{
    AvInventoryWorld world;
    // Only the page number and the material name are set. The expected fields show that the
    // default page size of 10 is sent, and that unset filters go out as empty texts instead of
    // being left out.
    InventoryLedgerQuery ledgers;
    ledgers.pageNum = 2;
    ledgers.materialName = QStringLiteral("螺纹钢");
    QVERIFY(!awaitOutcome(world.repository().loadLedgerPage(ledgers)).error);
    QCOMPARE(world.routes->ledgerQueries().back(), (ServiceFields{{"pageNum", "2"},
                                                                  {"pageSize", "10"},
                                                                  {"materialName", "螺纹钢"},
                                                                  {"operationType", ""},
                                                                  {"approveStatus", ""}}));
    QVERIFY(!awaitOutcome(world.repository().loadSummaryPage({})).error);
    QVERIFY(!awaitOutcome(world.repository().loadLedgerDetail(QStringLiteral("7320"))).error);
    QVERIFY(!awaitOutcome(world.repository().loadMaterialOptions()).error);
    QVERIFY(!awaitOutcome(world.repository().submit(inventoryAvEntry("2", "465.00", "930"))).error);
    QVERIFY(!awaitOutcome(world.adapter->adjustStock(QStringLiteral("55"), QStringLiteral("C30 商品混凝土"),
                                                     QStringLiteral("立方米"), inventoryAvNumber("100.5")))
                 .error);
    QVERIFY(!awaitOutcome(world.adapter->clearStock(QStringLiteral("56"), QStringLiteral("HRB400 螺纹钢"),
                                                    QStringLiteral("吨")))
                 .error);
    // One entry for each operation called above, in call order. An extra request would fail the
    // comparison too, so this also shows that the sample materials were read with a single options
    // page.
    QCOMPARE(world.sent(),
             (QStringList{"GET /av/purchase/inventory/list", "GET /av/purchase/inventory/summary",
                          "GET /av/purchase/inventory/7320", "GET /av/selector/material/options",
                          "POST /av/purchase/inventory/save", "POST /av/purchase/inventory/stock-adjust",
                          "POST /av/purchase/inventory/stock-clear"}));
    QCOMPARE(world.fixture.service.requests("GET", "/av/selector/material/options").back().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "200"}, {"status", "enabled"}}));
    const std::vector<OrderedJson> actions = world.routes->stockActions();
    // Checked before the elements are read: QCOMPARE leaves the function on a mismatch, so the
    // indexes 0 and 1 below are valid.
    QCOMPARE(actions.size(), std::size_t(2));
    // The target travels as a JSON number, not as text. The clear body further down has the same
    // leading fields but no targetStock, and its action differs.
    QCOMPARE(actions[0].dump(),
             std::string(R"({"materialId":"55","materialName":"C30 商品混凝土","unitName":"立方米",)"
                         R"("targetStock":100.5,"action":"adjust"})"));
    QCOMPARE(actions[1].dump(),
             std::string(
                 R"({"materialId":"56","materialName":"HRB400 螺纹钢","unitName":"吨","action":"clear"})"));
    // The price was entered as "465.00" and is sent as 465, so trailing zeros are dropped. The
    // bill number was never set and still goes out as an empty text. The total agrees with the
    // entry: 2 times 465 is 930.
    QCOMPARE(
        world.routes->submitted().back().dump(),
        std::string(
            R"({"materialId":"55","materialName":"C30 商品混凝土","unitName":"立方米",)"
            R"("operationType":"inbound","refBillNo":"","quantity":2,"unitPrice":465,"totalAmount":930})"));
}

void TestAvInventoryRepositories::otherReadsOfTheApiAreRefused()
{
    AvInventoryWorld world;
    // Goes through the underlying api object, not the repository's own loadLedgerDetail, which
    // does work for the same id. The refusal has to come before any request, hence the count of 0.
    const auto outcome = awaitOutcome(world.repository().api()->getLedgerDetail(QStringLiteral("7320")));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("argument: 未适配的 AV 库存读取操作"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvInventoryRepositories::pageRows_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    // The first row is valid and the second is not. The expected outcome is a failure, not "1 of
    // 2", so one bad row rejects the page instead of being skipped.
    QTest::newRow("a ledger id with a letter fails the page")
        << false
        << inventoryAvBody(
               R"({"code":200,"total":2,"rows":[)"
               R"({"ledgerId":"1","currentStock":1,"unitPrice":1,"quantity":1,"totalAmount":1},)"
               R"({"ledgerId":"1a","currentStock":1,"unitPrice":1,"quantity":1,"totalAmount":1}]})")
        << "format: 库存身份无效";
    QTest::newRow("a null quantity")
        << false
        << inventoryAvBody(
               R"({"code":200,"total":1,"rows":[)"
               R"({"ledgerId":"1","currentStock":1,"unitPrice":1,"quantity":null,"totalAmount":1}]})")
        << "format: 库存字段 quantity 无效";
    QTest::newRow("a total as words")
        << false
        << inventoryAvBody(
               R"({"code":200,"total":1,"rows":[)"
               R"({"ledgerId":"1","currentStock":1,"unitPrice":1,"quantity":1,"totalAmount":"many"}]})")
        << "format: 库存字段 totalAmount 无效";
    // The ledger id is fine here, so this case isolates the check of the material id, which fails
    // with the same message.
    QTest::newRow("a material id of digits and a letter")
        << false
        << inventoryAvBody(R"({"code":200,"total":1,"rows":[{"ledgerId":"1","materialId":"5x",)"
                           R"("currentStock":1,"unitPrice":1,"quantity":1,"totalAmount":1}]})")
        << "format: 库存身份无效";
    // The row has neither a safe stock nor a ledger id and still passes. It also shows that a
    // numeric id and a stock given as the text "3" are accepted.
    QTest::newRow("a summary without safe stock passes")
        << true
        << inventoryAvBody(
               R"({"code":200,"total":1,"rows":[{"materialId":55,"currentStock":"3","unitPrice":1,"stockAmount":3}]})")
        << "1 of 1";
    // Safe stock may be absent, but once present it has to be a number: "lots" fails although the
    // row is otherwise the one that passes above.
    QTest::newRow("a summary with an unreadable safe stock")
        << true
        << inventoryAvBody(
               R"({"code":200,"total":1,"rows":[{"materialId":55,"currentStock":"3","unitPrice":1,)"
               R"("stockAmount":3,"safeStock":"lots"}]})")
        << "format: 库存字段 safeStock 无效";
    QTest::newRow("a summary without its amount")
        << true
        << inventoryAvBody(
               R"({"code":200,"total":1,"rows":[{"materialId":55,"currentStock":3,"unitPrice":1}]})")
        << "format: 库存字段 stockAmount 无效";
    QTest::newRow("summary rows need no ledger id")
        << true << inventoryAvBody(R"({"code":200,"total":0,"rows":[]})") << "0 of 0";
    QTest::newRow("rows no list") << false << inventoryAvBody(R"({"code":200,"total":0,"rows":{}})")
                                  << "format: 库存列表响应格式异常";
    QTest::newRow("a row no object") << false << inventoryAvBody(R"({"code":200,"total":1,"rows":[7]})")
                                     << "format: 库存响应格式异常";
    QTest::newRow("refused with the service's text")
        << false << inventoryAvBody(R"({"code":500,"msg":"库存服务维护中"})") << "state: 库存服务维护中";
    // A message of blanks counts as no message, so the general text is used. The code is given as
    // text here and is still recognised as a refusal.
    QTest::newRow("refused with a blank text")
        << true << inventoryAvBody(R"({"code":"500","msg":"  "})") << "state: 库存请求失败";
    // Rows and total are well formed, yet a reply without a code is treated as refused; success
    // has to be stated.
    QTest::newRow("without a code") << false << inventoryAvBody(R"({"rows":[],"total":0})")
                                    << "state: 库存请求失败";
    // Both the code and the total may arrive as text: "200" counts as success and "0" is read as
    // 0.
    QTest::newRow("the code as a text passes")
        << false << inventoryAvBody(R"({"code":"200","rows":[],"total":"0"})") << "0 of 0";
}

void TestAvInventoryRepositories::pageRows()
{
    QFETCH(bool, summary);
    QFETCH(OrderedJson, reply);
    AvInventoryWorld world;
    // The canned body is in place before the load starts. Both kinds of page share the table, and
    // the flag picks the route here as well as the method below, so the two choices have to agree.
    world.reply(summary ? "GET /av/purchase/inventory/summary" : "GET /av/purchase/inventory/list", reply);
    QString outcome;
    if (summary) {
        const auto page = awaitOutcome(world.repository().loadSummaryPage({}));
        // A page is reduced to "items of total", for example "1 of 1", and a failure to its kind
        // and message, so one text column can describe either result.
        outcome = page.value ? QStringLiteral("%1 of %2").arg(page.value->items.size()).arg(page.value->total)
                             : failureOf(page.error);
    } else {
        const auto page = awaitOutcome(world.repository().loadLedgerPage({}));
        outcome = page.value ? QStringLiteral("%1 of %2").arg(page.value->items.size()).arg(page.value->total)
                             : failureOf(page.error);
    }
    QTEST(outcome, "outcome");
}

void TestAvInventoryRepositories::rowsAsTheParsersReadThem()
{
    AvInventoryWorld world;
    // Mixes the forms a field may take: the ledger id is a number and the material id a text,
    // while prices come as text and stock as a number.
    world.reply(
        "GET /av/purchase/inventory/list",
        inventoryAvBody(R"({"code":200,"total":1,"rows":[{"ledgerId":12,"materialId":"55",)"
                        R"("flowInstanceId":1861000000000009001,"currentStock":1,"unitPrice":"12.50",)"
                        R"("quantity":-2,"totalAmount":"25"}]})"));
    const auto page = awaitOutcome(world.repository().loadLedgerPage({}));
    QVERIFY(page.value);
    const InventoryLedgerVo &row = page.value->items.front();
    QCOMPARE(row.ledgerId, QStringLiteral("12"));
    // The id 1861000000000009001 is larger than 2 to the power 53, beyond which a double cannot
    // hold every integer. It has to be read as an integer or its last digits could change.
    QCOMPARE(row.flowInstanceId, std::optional<QString>(QStringLiteral("1861000000000009001")));
    // "12.50" and 12.5 compare equal, so the number of decimals sent does not matter. The negative
    // quantity below is accepted when reading, whereas the submit checks refuse one of 0.
    QCOMPARE(row.unitPrice, inventoryAvNumber("12.5"));
    QCOMPARE(row.quantity, inventoryAvNumber("-2"));
}

void TestAvInventoryRepositories::detail_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("requests");
    // A null body marks the cases that keep the service's normal answer; the test installs a
    // canned reply only when this is not null.
    const OrderedJson none;
    QTest::newRow("the row itself") << "7320" << none << "7320 C30 商品混凝土" << 1;
    // The id is checked before sending, so the expected request count is 0. The cases with a
    // readable id expect 1 even when they fail, because there the fault lies in the reply.
    QTest::newRow("an id with a letter is never sent") << "73a" << none << "format: 库存身份无效" << 0;
    QTest::newRow("a blank id is never sent") << "" << none << "format: 库存身份无效" << 0;
    // The reply is valid in itself but belongs to 7319 while 7320 was asked for. The adapter
    // compares the two ids and refuses rather than show another entry.
    QTest::newRow("another row")
        << "7320"
        << inventoryAvBody(R"({"code":200,"data":{"ledgerId":"7319","currentStock":1,"unitPrice":1,)"
                           R"("quantity":1,"totalAmount":1}})")
        << "state: 库存流水详情身份不一致" << 1;
    QTest::newRow("data no object") << "7320" << inventoryAvBody(R"({"code":200,"data":[]})")
                                    << "format: 库存响应格式异常" << 1;
    QTest::newRow("refused") << "7320" << inventoryAvBody(R"({"code":500,"msg":"库存流水不存在"})")
                             << "state: 库存流水不存在" << 1;
}

void TestAvInventoryRepositories::detail()
{
    QFETCH(QString, id);
    QFETCH(OrderedJson, reply);
    AvInventoryWorld world;
    // The canned reply is bound to the path of 7320, the id used by each case that brings a body
    // of its own.
    if (!reply.is_null()) {
        world.reply("GET /av/purchase/inventory/7320", reply);
    }
    const auto outcome = awaitOutcome(world.repository().loadLedgerDetail(id));
    QTEST(outcome.value ? outcome.value->ledgerId + QLatin1Char(' ') + outcome.value->materialName
                        : failureOf(outcome.error),
          "outcome");
    QTEST(int(world.fixture.service.requestCount()), "requests");
}

void TestAvInventoryRepositories::optionsReadInPagesOf200_data()
{
    QTest::addColumn<int>("materials");
    QTest::addColumn<int>("pages");
    // Reading goes on until a page holds fewer than 200 options. With 199 the first page is
    // already short; with 200 it is full, so a second page is needed to find the end; 401 gives
    // 200, 200 and 1.
    QTest::newRow("199: one page") << 199 << 1;
    QTest::newRow("200: a second, empty page") << 200 << 2;
    QTest::newRow("401: three pages") << 401 << 3;
}

void TestAvInventoryRepositories::optionsReadInPagesOf200()
{
    QFETCH(int, materials);
    QFETCH(int, pages);
    InventorySeed seed;
    for (int index = 0; index < materials; ++index) {
        // The ids run from 1000 upwards without repeats, because a repeated id makes the whole
        // read fail. The price is a text and the status enabled, as the option checks require.
        seed.materials.push_back({{"materialId", std::to_string(1000 + index)},
                                  {"materialName", "物料 " + std::to_string(index)},
                                  {"standardPrice", "1.50"},
                                  {"status", "enabled"}});
    }
    AvInventoryWorld world(seed);
    const auto outcome = awaitOutcome(world.repository().loadMaterialOptions());
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->size(), materials);
    const std::vector<ServiceRequest> sent =
        world.fixture.service.requests("GET", "/av/selector/material/options");
    QCOMPARE(int(sent.size()), pages);
    // The last request carries the highest page number: "3" for 401 materials. Page size and
    // status filter have to be the same there as on the first page.
    QCOMPARE(sent.back().query,
             (ServiceFields{{"pageNum", std::to_string(pages)}, {"pageSize", "200"}, {"status", "enabled"}}));
}

void TestAvInventoryRepositories::optionChecks_data()
{
    QTest::addColumn<OrderedJson>("option");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("a good option") << inventoryAvBody(
                                          R"({"materialId":"7","standardPrice":"2.5","status":"enabled"})")
                                   << "ok";
    // Needs more than one page: the id 1000 is also the first of the 200 options seeded ahead of
    // it. The text "page 1" in the row's name selects that setup in the test, so renaming the row
    // would change what it checks.
    QTest::newRow("the same id as on page 1")
        << inventoryAvBody(R"({"materialId":"1000","standardPrice":"2.5","status":"enabled"})")
        << "state: 物料选项身份重复";
    QTest::newRow("a price as words")
        << inventoryAvBody(R"({"materialId":"7","standardPrice":"cheap","status":"enabled"})")
        << "format: 库存字段 standardPrice 无效";
    QTest::newRow("no price") << inventoryAvBody(R"({"materialId":"7","status":"enabled"})")
                              << "format: 库存字段 standardPrice 无效";
    // The request asks for enabled materials only, but the adapter still checks the status of what
    // comes back.
    QTest::newRow("disabled") << inventoryAvBody(
                                     R"({"materialId":"7","standardPrice":1,"status":"disabled"})")
                              << "state: 物料已停用，请重新选择";
    QTest::newRow("an id with a sign")
        << inventoryAvBody(R"({"materialId":"-7","standardPrice":1,"status":"enabled"})")
        << "format: 库存身份无效";
    QTest::newRow("an element no object") << OrderedJson("7") << "format: 物料选项响应格式异常";
}

void TestAvInventoryRepositories::optionChecks()
{
    QFETCH(OrderedJson, option);
    InventorySeed seed;
    // The test reads its own row name to choose between the two setups; no separate column holds
    // the choice.
    const bool secondPage = QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("page 1"));
    if (secondPage) {
        // Fills the first page completely with ids 1000 to 1199, so the option under test becomes
        // entry 201 and lands on page 2. The repeated id is then found only if ids are remembered
        // across pages.
        for (int index = 0; index < 200; ++index) {
            seed.materials.push_back(
                {{"materialId", std::to_string(1000 + index)}, {"standardPrice", 1}, {"status", "enabled"}});
        }
        seed.materials.push_back(option);
    }
    AvInventoryWorld world(seed);
    if (!secondPage) {
        // A reply with one option is shorter than a full page, so the read ends after it and the
        // outcome depends on that option alone.
        world.reply("GET /av/selector/material/options", ServiceBody::ok(OrderedJson::array({option})));
    }
    const auto outcome = awaitOutcome(world.repository().loadMaterialOptions());
    QTEST(outcome.error ? failureOf(outcome.error) : QStringLiteral("ok"), "outcome");

    // Repeated for every row: a data member that is an object instead of a list fails with the
    // general format message, whatever was read before in the same world.
    world.reply("GET /av/selector/material/options", inventoryAvBody(R"({"code":200,"data":{}})"));
    QCOMPARE(failureOf(awaitOutcome(world.repository().loadMaterialOptions()).error),
             QStringLiteral("format: 物料选项响应格式异常"));
}

void TestAvInventoryRepositories::submitChecks_data()
{
    QTest::addColumn<InventoryConsumeSubmitBo>("bo");
    QTest::addColumn<QString>("outcome");
    // The product is taken in decimals, where 3 times 0.1 is exactly 0.3. In doubles it would be
    // 0.30000000000000004, the total that the next case expects to be refused.
    QTest::newRow("an entry of 3 at 0.1 totalling 0.3") << inventoryAvEntry("3", "0.1", "0.3") << "sent";
    QTest::newRow("the double product of 3 and 0.1")
        << inventoryAvEntry("3", "0.1", "0.30000000000000004") << "argument: 库存提交数据无效";
    // 3 times 0.335 is 1.005. The rounded 1.01 is refused, so the caller has to pass the unrounded
    // product.
    QTest::newRow("a total rounded to two places")
        << inventoryAvEntry("3", "0.335", "1.01") << "argument: 库存提交数据无效";
    QTest::newRow("a price of 0") << inventoryAvEntry("4", "0", "0") << "sent";
    // The total matches, since 0 times 2 is 0, and it is still refused: a quantity has to be more
    // than 0, while the case above allows a price of 0. The negative price below fails in the same
    // way despite a matching product.
    QTest::newRow("a quantity of 0") << inventoryAvEntry("0", "2", "0") << "argument: 库存提交数据无效";
    QTest::newRow("a negative price") << inventoryAvEntry("1", "-2", "-2") << "argument: 库存提交数据无效";
    // Total and product agree in this case and the next, so only the length decides: one digit
    // before the point and 15 after make 16, and one decimal fewer makes the 15 that still pass.
    QTest::newRow("sixteen significant digits")
        << inventoryAvEntry("1.000000000000001", "1", "1.000000000000001") << "argument: 库存提交数据无效";
    QTest::newRow("fifteen significant digits")
        << inventoryAvEntry("1.00000000000001", "1", "1.00000000000001") << "sent";
    InventoryConsumeSubmitBo transfer = inventoryAvEntry("1", "1", "1");
    transfer.operationType = QStringLiteral("transfer");
    QTest::newRow("another operation") << transfer << "argument: 库存提交数据无效";
    // 1.5 times 2.25 is 3.375, so three decimals are accepted as long as the product is exact.
    InventoryConsumeSubmitBo consumption = inventoryAvEntry("1.5", "2.25", "3.375");
    consumption.operationType = QStringLiteral("outbound");
    QTest::newRow("a consumption") << consumption << "sent";
    // Both the id and the amounts are wrong here: 0 times 1 is not 1. The id's message is
    // expected, which fixes the order of the checks.
    InventoryConsumeSubmitBo lettered = inventoryAvEntry("0", "1", "1");
    lettered.materialId = QStringLiteral("5 5");
    QTest::newRow("the id is checked before the body") << lettered << "format: 库存身份无效";
}

void TestAvInventoryRepositories::submitChecks()
{
    QFETCH(InventoryConsumeSubmitBo, bo);
    QFETCH(QString, outcome);
    AvInventoryWorld world;
    const auto result = awaitOutcome(world.repository().submit(bo));
    QCOMPARE(result.error ? failureOf(result.error) : QStringLiteral("sent"), outcome);
    // The comparison turns into 1 or 0, so a refused entry must have left no request and an
    // accepted one exactly one.
    QCOMPARE(world.count("POST", "/av/purchase/inventory/save"),
             std::size_t(outcome == QStringLiteral("sent")));
}

void TestAvInventoryRepositories::submitEnvelope_data()
{
    QTest::addColumn<OrderedJson>("reply");
    QTest::addColumn<QString>("outcome");
    // "none" is the text that stands for no error, so success and refusal fit in the same column.
    QTest::newRow("success") << inventoryAvBody(R"({"code":200,"msg":"操作成功"})") << "none";
    QTest::newRow("refused") << inventoryAvBody(R"({"code":500,"msg":"库存不足，无法消耗"})")
                             << "state: 库存不足，无法消耗";
    QTest::newRow("refused without a text")
        << inventoryAvBody(R"({"code":500,"msg":""})") << "state: 库存请求失败";
}

void TestAvInventoryRepositories::submitEnvelope()
{
    QFETCH(OrderedJson, reply);
    AvInventoryWorld world;
    world.reply("POST /av/purchase/inventory/save", reply);
    // The entry is valid, 2 times 1.5 being 3, so it passes the checks before sending and the
    // outcome depends on the reply alone.
    const auto result = awaitOutcome(world.repository().submit(inventoryAvEntry("2", "1.5", "3")));
    QTEST(failureOf(result.error), "outcome");
}

void TestAvInventoryRepositories::stockActions_data()
{
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("materialId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("mayAct");
    QTest::addColumn<QString>("outcome");
    // A target of 0 is allowed for an adjustment, unlike a quantity of 0 in a submitted entry.
    QTest::newRow("adjusted to 0") << false << "55"
                                   << "C30 商品混凝土"
                                   << "0" << true << "sent";
    QTest::newRow("a negative target is never sent") << false << "55"
                                                     << "C30 商品混凝土"
                                                     << "-1" << true << "argument: 库存调整数据无效";
    // Ten digits before the point and six after make 16, one more than the limit that submitted
    // entries also keep.
    QTest::newRow("sixteen significant digits")
        << false << "55"
        << "C30 商品混凝土"
        << "1234567890.123456" << true << "argument: 库存调整数据无效";
    QTest::newRow("a blank name") << false << "55"
                                  << "  "
                                  << "5" << true << "argument: 库存调整数据无效";
    // Id and right are both missing their condition, and the id's message wins. In the next case
    // the right wins over a blank name and a negative target, which gives the order id, right,
    // body.
    QTest::newRow("the id before the right") << false << "x55"
                                             << "C30 商品混凝土"
                                             << "5" << false << "format: 库存身份无效";
    QTest::newRow("the right before the body") << false << "55"
                                               << ""
                                               << "-1" << false << "state: 当前无此操作权限";
    // Everything passes before sending, so the request goes out and the refusal comes from the
    // service. The count at the end of the test has to include this case.
    QTest::newRow("the service refuses") << false << "99"
                                         << "未知物料"
                                         << "5" << true << "state: 物料不存在";
    QTest::newRow("cleared") << true << "56"
                             << "HRB400 螺纹钢"
                             << "" << true << "sent";
    // Clearing has its own message for a missing name, where an adjustment reports its data as a
    // whole.
    QTest::newRow("cleared without a name") << true << "56"
                                            << ""
                                            << "" << true << "argument: 物料名称无效";
    QTest::newRow("cleared without the right") << true << "56"
                                               << "HRB400 螺纹钢"
                                               << "" << false << "state: 当前无此操作权限";
}

void TestAvInventoryRepositories::stockActions()
{
    QFETCH(bool, clear);
    QFETCH(QString, materialId);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, mayAct);
    QFETCH(QString, outcome);
    AvInventoryWorld world;
    // Each action asks its own right only.
    (clear ? world.mayClear : world.mayAdjust) = mayAct;
    (clear ? world.mayAdjust : world.mayClear) = false;
    // Only the chosen branch runs, so the target text is parsed for adjustments alone and may stay
    // empty in the rows that clear.
    const auto result =
        clear ? awaitOutcome(world.adapter->clearStock(materialId, name, QStringLiteral("吨")))
              : awaitOutcome(world.adapter->adjustStock(materialId, name, QStringLiteral("立方米"),
                                                        Decimal::fromText(target)));
    QCOMPARE(result.error ? failureOf(result.error) : QStringLiteral("sent"), outcome);
    // An action counts as sent when it succeeded or when the service itself refused it. The prefix
    // "state: 物料" matches that refusal but not "argument: 物料名称无效", which is raised before sending.
    const bool sent = outcome == QStringLiteral("sent") || outcome.startsWith(QStringLiteral("state: 物料"));
    QCOMPARE(world.routes->stockActions().size(), std::size_t(sent));
}

void TestAvInventoryRepositories::rightsBeforeEachRequest_data()
{
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("outcome");
    const QString missing = QStringLiteral("state: 当前无此操作权限");
    // One right is withdrawn and the others stay granted. The rows show view as a condition of
    // reading, submitting and adjusting alike, and create as an additional one for options and
    // submit.
    QTest::newRow("view: the ledger") << "view"
                                      << "ledger" << missing;
    QTest::newRow("view: the detail") << "view"
                                      << "detail" << missing;
    QTest::newRow("view: the options") << "view"
                                       << "options" << missing;
    QTest::newRow("view: the submit") << "view"
                                      << "submit" << missing;
    QTest::newRow("view: an adjustment") << "view"
                                         << "adjust" << missing;
    QTest::newRow("create: the options") << "create"
                                         << "options" << missing;
    QTest::newRow("create: the submit") << "create"
                                        << "submit" << missing;
    // The counterpart to the refusals: a right that an operation does not need may be missing
    // without any effect, and its request goes out.
    QTest::newRow("create: the ledger needs no create") << "create"
                                                        << "ledger"
                                                        << "none";
    QTest::newRow("export: the list's pages need no export") << "export"
                                                             << "summary"
                                                             << "none";
}

void TestAvInventoryRepositories::rightsBeforeEachRequest()
{
    QFETCH(QString, withdrawn);
    QFETCH(QString, operation);
    AvInventoryWorld world;
    // At most one of these becomes false, because the column names a single right. The rights to
    // adjust and clear keep their default of true, so a refused adjustment is due to the view
    // right.
    world.mayView = withdrawn != QStringLiteral("view");
    world.mayCreate = withdrawn != QStringLiteral("create");
    world.mayExport = withdrawn != QStringLiteral("export");
    std::exception_ptr error;
    if (operation == QStringLiteral("ledger")) {
        error = awaitOutcome(world.repository().loadLedgerPage({})).error;
    } else if (operation == QStringLiteral("summary")) {
        error = awaitOutcome(world.repository().loadSummaryPage({})).error;
    } else if (operation == QStringLiteral("detail")) {
        error = awaitOutcome(world.repository().loadLedgerDetail(QStringLiteral("7320"))).error;
    } else if (operation == QStringLiteral("options")) {
        error = awaitOutcome(world.repository().loadMaterialOptions()).error;
    } else if (operation == QStringLiteral("submit")) {
        error = awaitOutcome(world.repository().submit(inventoryAvEntry("1", "1", "1"))).error;
    } else {
        // Any operation name not matched above ends up here, so a misspelt name in the table would
        // test an adjustment.
        error =
            awaitOutcome(world.adapter->adjustStock(QStringLiteral("55"), QStringLiteral("C30 商品混凝土"),
                                                    QStringLiteral("立方米"), Decimal(5)))
                .error;
    }
    QTEST(failureOf(error), "outcome");
    // Ties the two results together: an error means nothing was sent, and success means exactly
    // one request. The sample options fit on one page, but no passing row reads them anyway.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(error ? 0 : 1));
}

void TestAvInventoryRepositories::exportPagesNeedTheExportRight()
{
    AvInventoryWorld world;
    world.mayExport = false;
    // The export takes callbacks for cancelling and for progress; these never cancel and ignore
    // the progress, so neither affects the result.
    DesktopListExport::CancelQuery notCancelled = [] { return false; };
    DesktopListExport::Progress progress = [](qint64, qint64) {};
    const auto refused = awaitOutcome(world.adapter->exporter()->build(DesktopInventoryFilter::currentYear(),
                                                                       notCancelled, progress, {}, {}));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前无此操作权限"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));

    // The same adapter is used again after the flag changes, which shows that the right is asked
    // for at each build and not stored at construction.
    world.mayExport = true;
    const auto built = awaitOutcome(world.adapter->exporter()->build(DesktopInventoryFilter::currentYear(),
                                                                     notCancelled, progress, {}, {}));
    // Checks first that there is a value and then that the value itself is set, because a build
    // can end without an error and still have to be tested for its result.
    QVERIFY(built.value && *built.value);
    // The export reads the ledger list in pages of 100, whereas the list itself asked for 10 by
    // default in the route test.
    QCOMPARE(queryValue(world.fixture.service.requests("GET", "/av/purchase/inventory/list").back().query,
                        QStringLiteral("pageSize")),
             std::optional<QString>(QStringLiteral("100")));
    // Repeated calls have to return the same object, so callers can hold on to it and compare it.
    QVERIFY(world.adapter->exporter() == world.adapter->exporter());
    QVERIFY(world.adapter->inventory() == world.adapter->inventory());
}

void TestAvInventoryRepositories::replyAfterANewSignIn()
{
    AvInventoryWorld world;
    // The delays hold both replies back long enough for the session to change while the requests
    // are open. One is a read and the other a change of stock, since both have to notice it.
    world.fixture.service.fault("GET", "/av/purchase/inventory/summary", Fault::delay(300));
    world.fixture.service.fault("POST", "/av/purchase/inventory/stock-clear", Fault::delay(300));
    auto summary = world.repository().loadSummaryPage({});
    auto clear = world.adapter->clearStock(QStringLiteral("56"), QStringLiteral("HRB400 螺纹钢"),
                                           QStringLiteral("吨"));
    // Both requests must have reached the service before the new sign-in. Otherwise they could be
    // refused before sending, and the check made after a reply would not be exercised.
    QVERIFY(waitUntil([&world] { return world.fixture.service.requestCount() == 2; }));
    QVERIFY(
        world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    // The second sign-in is in the av domain too, so the failure comes from the changed session
    // and not from a wrong domain.
    const QString changed = QStringLiteral("state: 登录状态已变化，请重新进入库存管理");
    // The delayed clear did reach the service, so its failure here says only that the result no
    // longer belongs to the current session, not that nothing was done.
    QCOMPARE(failureOf(awaitOutcome(std::move(summary)).error), changed);
    QCOMPARE(failureOf(awaitOutcome(std::move(clear)).error), changed);
    // Every later call fails before anything is sent.
    world.fixture.service.clearRequests();
    // The adapter stays tied to the session it was built in, so new calls fail as well. The
    // recorded requests were cleared just before, which makes the count of 0 speak for this call
    // alone.
    QCOMPARE(failureOf(awaitOutcome(world.repository().loadLedgerPage({})).error), changed);
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// The test class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the class.
APP_TEST_MAIN(TestAvInventoryRepositories)
#include "test_av_inventory_repositories.moc"
