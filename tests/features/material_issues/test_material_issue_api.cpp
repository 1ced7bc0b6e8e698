/*
 * Checks which requests MaterialIssueApi sends and how it reads the replies, against a local HTTP
 * service. A test takes the standard seed, may put a canned reply into it under a "METHOD path"
 * key, and hands it to IssueApiWorld, which installs the routes and signs in. Such changes must
 * come before the world is built, because the seed is moved into the routes. Calls run through
 * awaitOutcome, and the tests compare the decoded value, the failure text or the request that the
 * service recorded. Tables that cover several operations choose the call by name through
 * runIssueOperation.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/material_issues/material_issue_api.h"
#include "features/material_issues/material_issue_repository.h"

#include "features/material_issues/material_issue_seed.h"
#include "service/fault.h"
#include "service/material_issue_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/envelope_fallback_check.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

struct IssueApiWorld
{
    // Built by its member initializer, so the service and client already exist when the
    // constructor body installs routes on them.
    ApiFixture fixture{LocalService::Protocol::Http};
    // Shared with the installed routes; tests read recorded bodies and read targets back from it
    // after a call.
    std::shared_ptr<MaterialIssueRouteState> routes;

    explicit IssueApiWorld(MaterialIssueRoutesSeed seed = materialIssueSeed())
    {
        // The seed was taken by value and ends here, so later changes to a caller's copy do not
        // reach the routes.
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed), {{}, std::nullopt});
        // materialOptionsAreOnePageOf50 expects a total request count of 1 after one call, so
        // signing in must not add a request to that count.
        fixture.signIn();
    }

    MaterialIssueApi api() { return MaterialIssueApi(ApiOperations::of(*fixture.client)); }
    // Needs at least one recorded request, since it takes the last one. The target comes back as
    // sent, with its query and percent escapes still in place.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

// One API operation by name, for the tables over every operation; gives how many records it read.
QCoro::Task<int> runIssueOperation(MaterialIssueApi api, QString operation)
{
    // Built before any co_await: GCC 12 mishandles braced temporaries inside one.
    MaterialIssueBo bo = materialIssueBody(QStringLiteral("outbound"), QStringList{QStringLiteral("7:3")});
    // Names must be spelled exactly as in these branches: one that matches none sends no request
    // and still ends in the final 1.
    if (operation == QLatin1String("detail")) {
        co_await api.getForEdit(QStringLiteral("5"));
    } else if (operation == QLatin1String("materials")) {
        co_return int((co_await api.listMaterialOptions()).size());
    } else if (operation == QLatin1String("returnable")) {
        co_return int((co_await api.listReturnableItems(QStringLiteral("12"))).size());
    } else if (operation == QLatin1String("preview")) {
        // Counts only the failing rows, so a preview in which everything is in stock gives 0.
        co_return int((co_await api.previewStock(bo)).failures.size());
    } else if (operation == QLatin1String("submit")) {
        co_await api.submit(bo);
    } else if (operation == QLatin1String("update")) {
        // The shared body has no use for an id until here; update is the one operation that sets
        // it.
        bo.issueId = QStringLiteral("5");
        co_await api.update(bo);
    }
    // Reached by detail, submit and update, which have no list to count; 1 only says that the call
    // came back without throwing.
    co_return 1;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Tests that
// build an IssueApiWorld do so inside their body, so recorded requests do not carry over from one
// row to the next.
class TestMaterialIssueApi final : public QObject
{
    Q_OBJECT

private slots:
    void getForEdit_data();
    void getForEdit();
    void editIdTravelsAsOneSegment();
    void materialOptionsAreOnePageOf50();
    void optionShapes_data();
    void optionShapes();
    void returnableQuery();
    void previewDecision_data();
    void previewDecision();
    void previewOfTheSeededStock();
    void savesSendTheBodyAsText();
    void fallbacks_data();
    void fallbacks();
};

// Each reply is a whole envelope for a request of application 5. The failure column holds "none"
// or the error kind and its text, in the form failureOf gives.
void TestMaterialIssueApi::getForEdit_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    // Blanks around the id do not make it a different application: " 5 " is accepted for the
    // requested "5".
    QTest::newRow("the id with blanks around it")
        << R"({"code":200,"msg":"操作成功","data":{"issueId":" 5 ","operationType":"outbound"}})"
        << "none";
    QTest::newRow("no issueId") << R"({"code":200,"msg":"操作成功","data":{"operationType":"outbound"}})"
                                << "api: 出入库申请详情与当前业务单据不一致";
    // "51" starts with the requested "5", so a comparison by prefix would wrongly let it through.
    QTest::newRow("another application") << R"({"code":200,"data":{"issueId":"51"}})"
                                         << "api: 出入库申请详情与当前业务单据不一致";
    // Without data there is nothing to return, and the reply's own msg becomes the error text even
    // though it reads like a success.
    QTest::newRow("null data: the reply's message, success text or not")
        << R"({"code":200,"msg":"操作成功","data":null})"
        << "api: 操作成功";
    // With no msg in the reply, the error falls back to the operation's own text.
    QTest::newRow("data of a list without a message") << R"({"code":200,"data":[]})"
                                                      << "api: 获取出入库申请失败";
}

void TestMaterialIssueApi::getForEdit()
{
    QFETCH(QString, reply);
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // The canned reply answers in place of the seeded application 5. It is parsed as the complete
    // body, so code and msg are under the row's control too.
    seed.replies["GET /erp/production/material-issue/5"] = ServiceBody::parse(reply.toStdString());
    IssueApiWorld world(std::move(seed));
    const auto read = awaitOutcome(world.api().getForEdit(QStringLiteral("5")));
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    // Rows that expect a failure have no value, so only the accepted reply gets its content
    // checked.
    if (read.value) {
        QCOMPARE(read.value->operationType, QStringLiteral("outbound"));
    }
}

void TestMaterialIssueApi::editIdTravelsAsOneSegment()
{
    IssueApiWorld world;
    const auto stored = awaitOutcome(world.api().getForEdit(QStringLiteral("5")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->items.size(), 1);
    QCOMPARE(stored.value->items.first().issueItemId, std::optional<QString>(QStringLiteral("51")));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/production/material-issue/5"));

    // The id holds characters that would change the URL. Sent raw, "5/../list?x=1" would resolve
    // to the list path with a query of x=1. Escaped, "/" becomes %2F, "?" becomes %3F and "="
    // becomes %3D, while the dots stay, so the whole id remains one path segment.
    const auto crafted = awaitOutcome(world.api().getForEdit(QStringLiteral("5/../list?x=1")));
    // Only completion is required: the subject is the target that was sent, not what the service
    // answers to such an id.
    QVERIFY(crafted.done);
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/production/material-issue/5%2F..%2Flist%3Fx%3D1"));
    // The same rule for an id in the middle of a path: the blank becomes %20, and the fixed
    // segment and the query still follow it.
    const auto returnable = awaitOutcome(world.api().listReturnableItems(QStringLiteral("1 2")));
    QVERIFY(returnable.done);
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/production/material-issue/project/1%202/returnable-items"
                            "?includeConsumable=true&reservePendingInbound=true"));
}

void TestMaterialIssueApi::materialOptionsAreOnePageOf50()
{
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // The seed's own materials are removed so that position and id agree: the 50th option must be
    // id 50.
    seed.factory.materials.clear();
    // Sixty is more than one page of 50, so a client that went on to a second page would be
    // noticed.
    for (int index = 1; index <= 60; ++index) {
        seed.factory.materials.push_back(
            {{"materialId", index}, {"materialName", "料" + std::to_string(index)}});
    }
    IssueApiWorld world(std::move(seed));
    const auto options = awaitOutcome(world.api().listMaterialOptions());
    QVERIFY2(options.value, qPrintable(failureOf(options.error)));
    QCOMPARE(options.value->size(), 50);
    // The seed holds numeric ids, and the option carries the id as text.
    QCOMPARE(options.value->last().materialId, QStringLiteral("50"));
    // The remaining ten materials are left unread: one request, no paging.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(1));
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/selector/material/options?pageNum=1&pageSize=50&status=enabled"));
}

// A count of -1 stands for no value at all, which keeps a failed read apart from an empty list
// with count 0. An empty message means no error.
void TestMaterialIssueApi::optionShapes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    const QString materials = QStringLiteral("/erp/selector/material/options");
    // Project 12 must match the id that runIssueOperation uses, or the canned reply would not be
    // the one requested.
    const QString returnable = QStringLiteral("/erp/production/material-issue/project/12/returnable-items");
    QTest::newRow("materials: null data") << "materials" << materials << "null" << 0 << "";
    // Entries that are not objects are skipped: of three entries only {"materialId":1} remains, so
    // the count is 1.
    QTest::newRow("materials: only objects")
        << "materials" << materials << R"([{"materialId":1},2,"x"])" << 1 << "";
    // A paged object with rows is refused and not unwrapped, although its rows would be valid
    // options.
    QTest::newRow("materials: an object is no list")
        << "materials" << materials << R"({"rows":[{"materialId":1}]})" << -1 << "数据解析失败，请稍后重试";
    // Unlike a stray number or text, an object with a field of the wrong shape fails the whole
    // read; here unitName is an array.
    QTest::newRow("materials: a malformed option")
        << "materials" << materials << R"([{"materialId":1,"unitName":[]}])" << -1
        << "数据解析失败，请稍后重试";
    QTest::newRow("returnable: null data") << "returnable" << returnable << "null" << 0 << "";
    QTest::newRow("returnable: a number is no list")
        << "returnable" << returnable << "3" << -1 << "数据解析失败，请稍后重试";
}

void TestMaterialIssueApi::optionShapes()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, data);
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    // The key has the path without a query, although the real requests carry one. Wrapping the
    // data in an ok envelope leaves the data member as the only thing that varies.
    seed.replies["GET " + path.toStdString()] = ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    IssueApiWorld world(std::move(seed));
    // The coroutine takes the api and the name by value, so its frame keeps its own copies while
    // it is suspended and the temporary api may go away.
    const auto read = awaitOutcome(runIssueOperation(world.api(), operation));
    QVERIFY(read.done);
    QTEST(read.value ? *read.value : -1, "count");
    QTEST(read.error ? AppError::messageOf(read.error) : QString(), "message");
}

// The caller passes just the project id; both query flags are added by the api itself.
void TestMaterialIssueApi::returnableQuery()
{
    IssueApiWorld world;
    const auto items = awaitOutcome(world.api().listReturnableItems(QStringLiteral("12")));
    QVERIFY2(items.value, qPrintable(failureOf(items.error)));
    QCOMPARE(items.value->size(), 2);
    QCOMPARE(items.value->at(1).availableReturnQuantity, Decimal::fromText(u"1.5"));
    // The label is derived from the material type, and a consumable appears in the list because
    // includeConsumable is sent as true.
    QCOMPARE(items.value->at(1).materialTypeLabel(), QStringLiteral("消耗品"));
    QCOMPARE(world.routes->reads().back(),
             std::string("/erp/production/material-issue/project/12/returnable-items"
                         "?includeConsumable=true&reservePendingInbound=true"));
}

// The failing column lists rows as "name:message", so a row with neither is a lone ":".
void TestMaterialIssueApi::previewDecision_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("failing");
    // The first row says it lacks stock and the third has no flag, which counts as lacking, giving
    // "甲:缺" and "丙:". The second has enough; being below the safety stock is no failure here.
    QTest::newRow("list: the rows without enough stock, in reply order")
        << R"({"code":200,"data":[{"materialName":"甲","stockEnough":false,"message":"缺"},)"
           R"({"materialName":"乙","stockEnough":true,"belowSafeStock":true},{"materialName":"丙"}]})"
        << "none" << QStringList{"甲:缺", "丙:"};
    // The text entry is ignored, and one object row with enough stock is sufficient for a pass.
    QTest::newRow("list: all enough") << R"({"code":200,"data":[{"stockEnough":true},"x"]})"
                                      << "none" << QStringList{};
    // Code 0 is accepted as success like 200, so the complaint is about the data: no entry is an
    // object, and an empty check must not pass as all in stock.
    QTest::newRow("list without object rows") << R"({"code":0,"data":[1,"x",null]})"
                                              << "api: 库存预检返回为空" << QStringList{};
    // A single object may stand in for the list. With success true but no stockEnough it counts as
    // one row without enough stock, and its name and message are empty.
    QTest::newRow("object: only success true is one failure") << R"({"code":200,"data":{"success":true}})"
                                                              << "none" << QStringList{":"};
    QTest::newRow("object: enough") << R"({"code":200,"data":{"stockEnough":true,"materialName":"甲"}})"
                                    << "none" << QStringList{};
    // The text "true" is not the boolean true, so this object offers neither accepted field.
    QTest::newRow("object: neither flag nor success") << R"({"code":200,"data":{"success":"true"}})"
                                                      << "api: 库存预检返回格式异常" << QStringList{};
    QTest::newRow("null data") << R"({"code":200,"data":null})"
                               << "api: 库存预检返回格式异常" << QStringList{};
    QTest::newRow("a text") << R"({"code":200,"data":"ok"})"
                            << "api: 库存预检返回格式异常" << QStringList{};
    QTest::newRow("refused without a message") << R"({"code":500})"
                                               << "api: 库存预检失败" << QStringList{};
}

void TestMaterialIssueApi::previewDecision()
{
    QFETCH(QString, reply);
    MaterialIssueRoutesSeed seed = materialIssueSeed();
    seed.replies["POST /erp/production/material-issue/stock-preview"] =
        ServiceBody::parse(reply.toStdString());
    IssueApiWorld world(std::move(seed));
    const auto preview =
        awaitOutcome(world.api().previewStock(materialIssueBody(QStringLiteral("outbound"), {"7:3"})));
    QVERIFY(preview.done);
    QTEST(failureOf(preview.error), "failure");
    if (preview.error) {
        // The error must keep a body code even where the envelope said 200 and only the data was
        // rejected.
        QVERIFY(bodyCodeOf(preview.error).has_value());
        // There is no value to look into after an error, so the checks below would dereference an
        // empty result.
        return;
    }
    QStringList failing;
    for (const MaterialStockPreviewItemVo &row : preview.value->failures) {
        failing.append(row.materialName + QLatin1Char(':') + row.message);
    }
    QTEST(failing, "failing");
    // isAllOk must agree with the list of failures: true exactly when it is empty.
    QCOMPARE(preview.value->isAllOk(), failing.isEmpty());
}

// Uses the seeded stock with no canned reply. A pair such as "7:9" asks for quantity 9 of material
// 7.
void TestMaterialIssueApi::previewOfTheSeededStock()
{
    IssueApiWorld world;
    const auto preview =
        awaitOutcome(world.api().previewStock(materialIssueBody(QStringLiteral("outbound"), {"7:9", "8:4"})));
    QVERIFY2(preview.value, qPrintable(failureOf(preview.error)));
    QCOMPARE(preview.value->failures.size(), 1);
    QCOMPARE(preview.value->firstFailureMaterialName(), std::optional<QString>(QStringLiteral("焊条")));
    QCOMPARE(preview.value->firstFailureMessage(), std::optional<QString>(QStringLiteral("库存不足")));
    // The stock after the issue may go below zero: 4 rods asked with 3 in stock leave -1.
    QCOMPARE(preview.value->failures.first().afterStock, Decimal(-1));
    // The argument false selects the factory domain's records. The quantity travels as the text
    // "9", not as a number.
    QCOMPARE(world.routes->previewed(false).back().at("items").at(0).at("quantity"), Json("9"));
}

// Covers the factory format for both kinds of save: decimals go out as text, and each line carries
// its computed total.
void TestMaterialIssueApi::savesSendTheBodyAsText()
{
    IssueApiWorld world;
    MaterialIssueBo bo = materialIssueBody(QStringLiteral("inbound"), {"7:3", "8:1.25"});
    QVERIFY(awaitOutcome(world.api().submit(bo)).done);
    const Json created = world.routes->created(false).back();
    // Comparing the dumped text also fixes the key order and the plain form of amounts. The totals
    // are quantity times unit price: 3 × 2.5 = 7.5 and 1.25 × 12 = 15, with no trailing zeros.
    QCOMPARE(QString::fromStdString(created.at("items").dump()),
             QStringLiteral(
                 R"([{"materialId":"7","materialName":"钢管","unitName":"根","materialType":"reusable",)"
                 R"("quantity":"3","unitPrice":"2.5","totalAmount":"7.5"},{"materialId":"8",)"
                 R"("materialName":"焊条","unitName":"盒","materialType":"consumable","quantity":"1.25",)"
                 R"("unitPrice":"12","totalAmount":"15"}])"));
    // The factory body leaves status out; the av body, by contrast, does send one.
    QVERIFY(!created.contains("status"));
    bo.issueId = QStringLiteral("6");
    const auto updated = awaitOutcome(world.api().update(bo));
    QVERIFY2(!updated.error, qPrintable(failureOf(updated.error)));
    QCOMPARE(world.routes->updated(false).back().at("issueId"), Json("6"));
}

// The message column is the service's own text. Where it is empty, the failure must be the
// fallback of that operation, so each operation has its own row.
void TestMaterialIssueApi::fallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/erp/production/material-issue/5"
                            << ""
                            << "api: 获取出入库申请失败";
    QTest::newRow("materials") << "materials"
                               << "GET"
                               << "/erp/selector/material/options"
                               << ""
                               << "api: 获取物料下拉失败";
    QTest::newRow("returnable") << "returnable"
                                << "GET"
                                << "/erp/production/material-issue/project/12/returnable-items"
                                << ""
                                << "api: 获取可回库物料失败";
    QTest::newRow("preview") << "preview"
                             << "POST"
                             << "/erp/production/material-issue/stock-preview"
                             << ""
                             << "api: 库存预检失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/production/material-issue"
                            << ""
                            << "api: 提交失败";
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/production/material-issue"
                            << ""
                            << "api: 保存出入库申请失败";
    // A text from the service takes precedence over the fallback that the submit row expects.
    QTest::newRow("the service's text") << "submit"
                                        << "POST"
                                        << "/erp/production/material-issue"
                                        << "库存已锁定"
                                        << "api: 库存已锁定";
}

void TestMaterialIssueApi::fallbacks()
{
    // The lambda gives the shared check the number of writes, created plus updated, that the
    // factory routes have recorded in a world.
    checkEnvelopeFallback<IssueApiWorld>(runIssueOperation, [](const IssueApiWorld &world) {
        return world.routes->created(false).size() + world.routes->updated(false).size();
    });
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
APP_TEST_GUILESS_MAIN(TestMaterialIssueApi)
#include "test_material_issue_api.moc"
