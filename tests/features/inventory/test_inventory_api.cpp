/*
 * Tests the calls of InventoryApi, and the detail read of InventoryRepository, against a service
 * that the fixture runs over plain HTTP. A test builds its own InventoryApiWorld, which installs
 * the inventory routes and signs in; where the routes' own answer will not do, the test sets a
 * canned one before the call. awaitOutcome then waits for the result, and the test compares the
 * ending as text, the rows that came through, or the query and body the service recorded. The
 * sentParameters pair needs no service, as it looks at the query objects alone.
 */
#include "core/errors.h"
#include "features/inventory/inventory_repository.h"

#include "service/inventory_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// How a call ended, for QCOMPARE: "ok", else the text the user sees, with the body code of an
// ApiException.
template <typename T>
QString endingOf(const Outcome<T> &outcome)
{
    // Tested before the error, since a call that is still pending carries no error yet and would
    // otherwise read as "ok".
    if (!outcome.done) {
        return QStringLiteral("still running");
    }
    if (!outcome.error) {
        return QStringLiteral("ok");
    }
    // With a body code the text reads like "库存服务维护中 (500)"; a parse failure has none and keeps the
    // bare message, so the data rows can tell the two apart.
    const std::optional<int> code = bodyCodeOf(outcome.error);
    return AppError::messageOf(outcome.error) +
           (code ? QStringLiteral(" (") + QString::number(*code) + QLatin1Char(')') : QString());
}

// The order of the members matters: routes go onto fixture.service and api takes its operations
// from fixture.client, so fixture has to be built first. A fresh world per test keeps canned
// replies and recorded requests from carrying over.
struct InventoryApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InventoryRouteState> routes;
    InventoryApi api;

    explicit InventoryApiWorld(InventorySeed seed = sampleInventorySeed())
        : routes(installInventoryRoutes(fixture.service, std::move(seed)))
        , api(ApiOperations::of(*fixture.client))
    {
        fixture.signIn();
    }

    // Replaces the answer of one route, named by method and path as in "GET
    // /erp/purchase/inventory/list", until a later call for the same route overwrites it.
    void reply(const std::string &route, OrderedJson body)
    {
        // body is captured by reference and moved from, so the lambda has to run once, before
        // reply() returns.
        routes->change([&](InventorySeed &seed) { seed.replies[route] = std::move(body); });
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data fills the
// table for its namesake, which then runs once per row.
class TestInventoryApi final : public QObject
{
    Q_OBJECT

private slots:
    void pageCheck_data();
    void pageCheck();
    void firstQueries();
    void sentParameters_data();
    void sentParameters();
    void ledgerPageOverTheRoutes();
    void ledgerDetail_data();
    void ledgerDetail();
    void ledgerIdIsOnePathSegment();
    void materialOptions_data();
    void materialOptions();
    void submitSendsTheEightKeys();
    void submitFailure();
};

// summary picks the route, body is the whole JSON answer, and rows is the number of items kept. A
// failed page keeps none, even where some of its rows were good.
void TestInventoryApi::pageCheck_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("rows");
    QTest::newRow("code and total as texts: an empty page")
        << false << R"({"code": "200", "rows": [], "total": "0"})"
        << "ok" << 0;
    // 0 counts as success beside 200, and total may differ from the rows on the page: 9 in all, 2
    // here.
    QTest::newRow("code 0 with rows")
        << false << R"({"code": 0, "rows": [{"ledgerId": 1}, {"ledgerId": "2"}], "total": 9})"
        << "ok" << 2;
    // The body says 200, yet the ending shows -1: a malformed answer is reported with that code,
    // not with the one the service sent.
    QTest::newRow("negative total") << false << R"({"code": 200, "rows": [], "total": -1})"
                                    << "库存列表响应格式异常 (-1)" << 0;
    QTest::newRow("unreadable total") << false << R"({"code": 200, "rows": [], "total": "many"})"
                                      << "库存列表响应格式异常 (-1)" << 0;
    QTest::newRow("rows an object") << false << R"({"code": 200, "rows": {"ledgerId": 1}, "total": 1})"
                                    << "库存列表响应格式异常 (-1)" << 0;
    QTest::newRow("a row that is a text")
        << false << R"({"code": 200, "rows": [{"ledgerId": 1}, "x"], "total": 2})"
        << "库存列表响应格式异常 (-1)" << 0;
    // Without a text from the service the call uses its own wording but keeps the service's code;
    // in the next row the service's text wins.
    QTest::newRow("code 500, empty msg") << false << R"({"code": 500, "msg": "", "rows": [], "total": 0})"
                                         << "获取库存列表失败 (500)" << 0;
    QTest::newRow("code 500 with the service's text") << false << R"({"code": 500, "msg": "库存服务维护中"})"
                                                      << "库存服务维护中 (500)" << 0;
    // A missing code counts as a refusal, not as a malformed page: the fallback text appears, with
    // -1 in place of a code.
    QTest::newRow("no code") << false << R"({"rows": [], "total": 0})"
                             << "获取库存列表失败 (-1)" << 0;
    // ledgerId may be a number or a text, as an earlier row shows, but materialName takes no
    // number. This fails in parsing, so no body code follows the message.
    QTest::newRow("a text holding a number fails the page")
        << false << R"({"code": 200, "rows": [{"ledgerId": 1, "materialName": 5}], "total": 1})"
        << "数据解析失败，请稍后重试" << 0;
    QTest::newRow("summary: the same check") << true << R"({"code": 200, "rows": [], "total": -3})"
                                             << "库存列表响应格式异常 (-1)" << 0;
    // "401x" is not cut down to 401: a code that is not wholly a number gives -1, as a missing one
    // does.
    QTest::newRow("summary: the same failure text") << true << R"({"code": "401x"})"
                                                    << "获取库存列表失败 (-1)" << 0;
    QTest::newRow("summary rows") << true << R"({"code": 200, "rows": [{"materialId": 55}], "total": "1"})"
                                  << "ok" << 1;
}

void TestInventoryApi::pageCheck()
{
    QFETCH(bool, summary);
    QFETCH(QString, body);
    QFETCH(QString, ending);
    QFETCH(int, rows);
    InventoryApiWorld world;
    const std::string route =
        summary ? "GET /erp/purchase/inventory/summary" : "GET /erp/purchase/inventory/list";
    world.reply(route, ServiceBody::parse(body.toStdString()));
    if (summary) {
        const auto outcome = awaitOutcome(world.api.summaryPage({}));
        QCOMPARE(endingOf(outcome), ending);
        QCOMPARE(outcome.value ? int(outcome.value->items.size()) : 0, rows);
    } else {
        const auto outcome = awaitOutcome(world.api.ledgerPage({}));
        QCOMPARE(endingOf(outcome), ending);
        QCOMPARE(outcome.value ? int(outcome.value->items.size()) : 0, rows);
    }
}

// Pins what a nearly untouched query sends: page 1 of 10, with unset filters present but blank.
// back() is the latest recorded query, so it belongs to the call just made on that route.
void TestInventoryApi::firstQueries()
{
    InventoryApiWorld world;
    QVERIFY(awaitOutcome(world.api.ledgerPage({})).value);
    InventorySummaryQuery summary;
    summary.materialName = QStringLiteral("钢");
    QVERIFY(awaitOutcome(world.api.summaryPage(summary)).value);
    QCOMPARE(joinedQuery(world.routes->ledgerQueries().back()),
             QStringLiteral("pageNum=1&pageSize=10&materialName=&operationType=&approveStatus="));
    QCOMPARE(joinedQuery(world.routes->summaryQueries().back()),
             QStringLiteral("pageNum=1&pageSize=10&materialName=钢"));
}

// Runs a filtered and sorted page through the routes' own paging. At the default size of 10, page
// 2 asks for matches 11 to 20, and there are 11.
void TestInventoryApi::ledgerPageOverTheRoutes()
{
    InventoryApiWorld world;
    InventoryLedgerQuery query;
    query.pageNum = 2;
    query.operationType = QStringLiteral("outbound");
    query.orderByColumn = QStringLiteral("quantity");
    query.isAsc = QStringLiteral("ascending");
    const auto outcome = awaitOutcome(world.api.ledgerPage(query));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // 11 consumptions of 23 rows: page 2 holds the last one.
    QCOMPARE(outcome.value->total, qint64(11));
    QCOMPARE(outcome.value->items.size(), 1);
    QCOMPARE(outcome.value->items.front().operationType, QStringLiteral("outbound"));
    QCOMPARE(outcome.value->items.front().quantity.toString(), QStringLiteral("-2"));
}

// A row with an empty body leaves the route's own answer in place; the others replace the whole
// answer for ledger 7323.
void TestInventoryApi::ledgerDetail_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("ending");
    QTest::newRow("the row") << ""
                             << "ok";
    QTest::newRow("refused with a text") << R"({"code": 500, "msg": "无权查看该流水"})"
                                         << "无权查看该流水 (500)";
    // A msg of blanks counts as no text, so the fallback wording appears with the service's 403.
    QTest::newRow("refused without a text") << R"({"code": 403, "msg": " "})"
                                            << "获取库存详情失败 (403)";
    QTest::newRow("data not an object") << R"({"code": 200, "msg": "ok", "data": [1]})"
                                        << "库存详情响应格式异常 (-1)";
    QTest::newRow("no data") << R"({"code": 200, "msg": "ok"})"
                             << "库存详情响应格式异常 (-1)";
    QTest::newRow("a text of another type") << R"({"code": 200, "data": {"ledgerId": 7323, "unitName": 3}})"
                                            << "数据解析失败，请稍后重试";
}

void TestInventoryApi::ledgerDetail()
{
    QFETCH(QString, body);
    QFETCH(QString, ending);
    InventoryApiWorld world;
    if (!body.isEmpty()) {
        world.reply("GET /erp/purchase/inventory/7323", ServiceBody::parse(body.toStdString()));
    }
    // This goes through the repository, over a copy of world.api. The repository is a temporary,
    // but it lives to the end of the full expression and so outlasts the wait inside awaitOutcome.
    const auto outcome = awaitOutcome(InventoryRepository(std::make_shared<InventoryApi>(world.api))
                                          .loadLedgerDetail(QStringLiteral("7323")));
    QCOMPARE(endingOf(outcome), ending);
    if (outcome.value) {
        QCOMPARE(outcome.value->ledgerId, QStringLiteral("7323"));
        QCOMPARE(outcome.value->flowInstanceId, std::optional<QString>(QStringLiteral("i7323")));
    }
}

// An id must stay one segment of the path. With bare slashes "1/../list" could resolve to the list
// route; encoded, it is just an unknown ledger, and the service says that it does not exist.
void TestInventoryApi::ledgerIdIsOnePathSegment()
{
    InventoryApiWorld world;
    const auto crafted = awaitOutcome(world.api.getLedgerDetail(QStringLiteral("1/../list")));
    QCOMPARE(endingOf(crafted), QStringLiteral("库存流水不存在 (500)"));
    QCOMPARE(world.fixture.service.requests().back().target,
             std::string("/erp/purchase/inventory/1%2F..%2Flist"));
    const std::size_t sent = world.fixture.service.requestCount();
    // Encoding does not help these: dots stay as they are, so ".." would still mean the parent
    // path, and a blank id names no ledger. They end as argument failures, and the unchanged
    // request count shows that nothing was sent.
    for (const QString &refused : {QStringLiteral(" "), QStringLiteral(".."), QString()}) {
        const auto outcome = awaitOutcome(world.api.getLedgerDetail(refused));
        QCOMPARE(failureOf(outcome.error).section(QLatin1Char(':'), 0, 0), QStringLiteral("argument"));
    }
    QCOMPARE(world.fixture.service.requestCount(), sent);
}

void TestInventoryApi::materialOptions_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the enabled materials")
        << ""
        << "ok" << QStringList{"C30 商品混凝土", "HRB400 螺纹钢", "防水卷材", "镀锌钢管"};
    // null is a valid way to say "none", while an object or a text in its place is an error, so a
    // broken answer cannot pass for an empty list.
    QTest::newRow("null data: no material") << R"({"code": 200, "data": null})"
                                            << "ok" << QStringList{};
    // Entries that are not objects are skipped, unlike the rows of a ledger page, where one text
    // fails the whole answer. An object with a field of the wrong type still fails, as the last
    // row shows.
    QTest::newRow("only objects are options")
        << R"({"code": 200, "data": [1, {"materialId": 7, "materialName": "砂石"}, "x", null]})"
        << "ok" << QStringList{"砂石"};
    QTest::newRow("data an object is malformed, not empty") << R"({"code": 200, "data": {"rows": []}})"
                                                            << "物料选项响应格式异常 (-1)" << QStringList{};
    QTest::newRow("data a text is malformed") << R"({"code": 200, "data": "[]"})"
                                              << "物料选项响应格式异常 (-1)" << QStringList{};
    QTest::newRow("refused without a text") << R"({"code": 500, "msg": ""})"
                                            << "获取物料选项失败 (500)" << QStringList{};
    QTest::newRow("a malformed option") << R"({"code": 200, "data": [{"materialId": 7, "unitName": true}]})"
                                        << "数据解析失败，请稍后重试" << QStringList{};
}

void TestInventoryApi::materialOptions()
{
    QFETCH(QString, body);
    QFETCH(QString, ending);
    QFETCH(QStringList, names);
    InventoryApiWorld world;
    if (!body.isEmpty()) {
        world.reply("GET /erp/selector/material/options", ServiceBody::parse(body.toStdString()));
    }
    const auto outcome = awaitOutcome(world.api.listMaterialOptions());
    QCOMPARE(endingOf(outcome), ending);
    QStringList shown;
    for (const InventoryMaterialOptionVo &option :
         outcome.value.value_or(QList<InventoryMaterialOptionVo>{})) {
        shown.append(option.materialName);
    }
    QCOMPARE(shown, names);
    const std::vector<ServiceRequest> reads =
        world.fixture.service.requests("GET", "/erp/selector/material/options");
    // Holds for the failing rows too: one read per call, with no second try and no further page.
    QCOMPARE(reads.size(), std::size_t(1));
    QCOMPARE(joinedQuery(reads.front().query), QStringLiteral("pageNum=1&pageSize=200&status=enabled"));
}

// Compares the dumped text, so the order of the keys counts as well as their values; ordered_json
// keeps them as inserted.
void TestInventoryApi::submitSendsTheEightKeys()
{
    InventoryApiWorld world;
    InventoryConsumeSubmitBo bo;
    bo.materialId = QStringLiteral("55");
    bo.materialName = QStringLiteral("C30 商品混凝土");
    bo.unitName = QStringLiteral("立方米");
    bo.operationType = QStringLiteral("inbound");
    bo.quantity = Decimal(2);
    bo.unitPrice = Decimal::fromText(u"3.5");
    bo.totalAmount = Decimal::fromText(u"7.00");
    QCOMPARE(endingOf(awaitOutcome(world.api.submit(bo))), QStringLiteral("ok"));
    const std::vector<OrderedJson> sent = world.routes->submitted();
    QCOMPARE(sent.size(), std::size_t(1));
    // refBillNo was not set above, yet it is sent as a blank text. The id stays a text, while
    // amounts become JSON numbers without trailing zeros: 7.00 arrives as 7.
    QCOMPARE(QString::fromStdString(sent.front().dump()),
             QStringLiteral(R"({"materialId":"55","materialName":"C30 商品混凝土","unitName":"立方米",)"
                            R"("operationType":"inbound","refBillNo":"","quantity":2,"unitPrice":3.5,)"
                            R"("totalAmount":7})"));
    // The service keeps it as the newest ledger row.
    const auto page = awaitOutcome(world.api.ledgerPage({}));
    QCOMPARE(page.value->items.front().materialName, QStringLiteral("C30 商品混凝土"));
    QCOMPARE(page.value->items.front().approveStatus, QStringLiteral("not_submitted"));
}

// An empty submission is not stopped before it is sent: both failures come from the service's
// answer, and the second canned reply overwrites the first.
void TestInventoryApi::submitFailure()
{
    InventoryApiWorld world;
    world.reply("POST /erp/purchase/inventory", ServiceBody::envelope(500, ""));
    QCOMPARE(endingOf(awaitOutcome(world.api.submit({}))), QStringLiteral("提交失败 (500)"));
    world.reply("POST /erp/purchase/inventory", ServiceBody::envelope(601, "库存不足，无法消耗"));
    QCOMPARE(endingOf(awaitOutcome(world.api.submit({}))), QStringLiteral("库存不足，无法消耗 (601)"));
}

APP_TEST_GUILESS_MAIN(TestInventoryApi)

void TestInventoryApi::sentParameters_data()
{
    // The row's query as sent, beside the wire the service reads.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("wire");
    QTest::newRow("ledger: empty, the filters sent blank")
        << joinedQuery(InventoryLedgerQuery().toQueryParameters())
        << "pageNum=1&pageSize=10&materialName=&operationType=&approveStatus=";
    InventoryLedgerQuery filled;
    filled.pageNum = 2;
    filled.pageSize = 20;
    filled.materialName = QStringLiteral(" 钢筋 ");
    filled.operationType = QStringLiteral("in");
    filled.approveStatus = QStringLiteral("approved");
    QTest::newRow("ledger: filled, as typed")
        << joinedQuery(filled.toQueryParameters())
        << "pageNum=2&pageSize=20&materialName= 钢筋 &operationType=in&approveStatus=approved";
    // A copy of the filled query, so the expected text grows step by step. Blank filters are sent,
    // but an empty end of the range is dropped, key and all.
    InventoryLedgerQuery ranged = filled;
    ranged.beginTime = QStringLiteral("2026-01-01 00:00:00");
    ranged.endTime = QStringLiteral("");
    QTest::newRow("ledger: range, an empty end left out")
        << joinedQuery(ranged.toQueryParameters())
        << "pageNum=2&pageSize=20&materialName= 钢筋 &operationType=in&approveStatus=approved&"
           "params[beginTime]=2026-01-01 00:00:00";
    InventoryLedgerQuery sorted = ranged;
    sorted.endTime = QStringLiteral("2026-12-31 23:59:59");
    sorted.orderByColumn = QStringLiteral("createTime");
    sorted.isAsc = QStringLiteral("ascending");
    QTest::newRow("ledger: range and sort")
        << joinedQuery(sorted.toQueryParameters())
        << "pageNum=2&pageSize=20&materialName= 钢筋 &operationType=in&approveStatus=approved&"
           "params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 "
           "23:59:59&orderByColumn=createTime&"
           "isAsc=ascending";
    // Blanks are not the same as empty here: two spaces in endTime and one in isAsc are still
    // sent, as nothing trims them.
    InventoryLedgerQuery padded;
    padded.beginTime = QStringLiteral(" 2026-01-01 00:00:00 ");
    padded.endTime = QStringLiteral("  ");
    padded.isAsc = QStringLiteral(" ");
    QTest::newRow("ledger: range and sort as held, untrimmed")
        << joinedQuery(padded.toQueryParameters())
        << "pageNum=1&pageSize=10&materialName=&operationType=&approveStatus=&"
           "params[beginTime]= 2026-01-01 00:00:00 &params[endTime]=  &isAsc= ";
    InventoryLedgerQuery columnOnly;
    columnOnly.orderByColumn = QStringLiteral("createTime");
    QTest::newRow("ledger: column without direction")
        << joinedQuery(columnOnly.toQueryParameters())
        << "pageNum=1&pageSize=10&materialName=&operationType=&approveStatus=&orderByColumn=createTime";
    QTest::newRow("summary: empty, the name sent blank")
        << joinedQuery(InventorySummaryQuery().toQueryParameters()) << "pageNum=1&pageSize=10&materialName=";
    // The summary differs from the ledger in two ways: a name set through setFilterValue arrives
    // without its outer blanks, and the sort fields are held but not sent.
    InventorySummaryQuery summary;
    summary.pageNum = 3;
    summary.setFilterValue(QStringLiteral("materialName"), QStringLiteral(" 钢 "));
    summary.orderByColumn = QStringLiteral("quantity");
    summary.isAsc = QStringLiteral("descending");
    QTest::newRow("summary: filled and sorted, no sort sent")
        << joinedQuery(summary.toQueryParameters()) << "pageNum=3&pageSize=10&materialName=钢";
}

void TestInventoryApi::sentParameters()
{
    QFETCH(QString, sent);
    // QTEST compares the value with the column "wire" of the current row, so that column needs no
    // QFETCH.
    QTEST(sent, "wire");
}
#include "test_inventory_api.moc"
