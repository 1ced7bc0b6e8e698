/*
 * Runs the invoice form's API and repository against a local HTTP service and checks what is sent,
 * how replies are read and which failure text reaches the caller. ApplyApiWorld installs seeded
 * routes and signs in; a test then awaits one operation and compares its outcome with the requests
 * and records that the routes kept. Tables change single replies in the seed before the world is
 * built, and run() lets them choose an operation by name. The last test goes to the routes
 * directly to check that the av and factory domains keep separate records.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/invoices/invoice_apply_api.h"
#include "features/invoices/invoice_apply_repository.h"

#include "service/fault.h"
#include "service/invoice_apply_routes.h"
#include "service/service_reply.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/envelope_fallback_check.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using namespace invoiceform;
using OrderedJson = nlohmann::ordered_json;

// The base data for the tests, returned by value so that a test can alter its copy before handing
// it to the world. Ids are mostly JSON numbers here while the API gives them as text, so reading
// them covers the conversion as well.
InvoiceApplyRoutesSeed smallSeed()
{
    InvoiceApplyRoutesSeed seed;
    // In these nested braces a list of pairs that each start with a string becomes a JSON object,
    // and a list of such objects becomes an array. Dropping one brace level can silently change
    // the shape.
    seed.dictionaries["erp_invoice_type"] = {{{"dictValue", "special"}, {"dictLabel", "专票"}},
                                             {{"dictValue", "normal"}, {"dictLabel", "普票"}}};
    // The disabled profile 302 must be missing from the options, which leaves one entry. The null
    // phone of profile 301 covers a field that is present without a value and has to be read as
    // not set.
    seed.factory.profiles = {{{"profileId", 301},
                              {"invoiceTitle", "华东建设有限公司"},
                              {"taxNo", "91310000"},
                              {"phone", nullptr},
                              {"status", "enabled"}},
                             {{"profileId", 302}, {"invoiceTitle", "停用抬头"}, {"status", "disabled"}}};
    // Item 31 has no status and is still returned when enabled items are asked for, so the service
    // treats a missing status as enabled. Item 32 is the one to be filtered out.
    seed.factory.invoiceItems = {{{"itemId", 31}, {"itemName", "技术服务费"}},
                                 {{"itemId", 32}, {"itemName", "停用项目"}, {"status", "disabled"}}};
    seed.factory.issuers = {{{"issuerId", 11}, {"issuerName", "本公司"}},
                            {{"issuerId", 12}, {"issuerName", "停用主体"}, {"status", "disabled"}}};
    // Projects 501 and 503 both have 展厅 in their names, but 503 belongs to profile 309. A search
    // for 展厅 under profile 301 must therefore find one project, and the same query without a
    // keyword finds 501 and 502.
    seed.factory.projects = {{{"projectId", 501},
                              {"projectNo", "XM-501"},
                              {"projectName", "华东展厅"},
                              {"clientProfileId", "301"}},
                             {{"projectId", 502},
                              {"projectNo", "XM-502"},
                              {"projectName", "西区仓库"},
                              {"clientProfileId", "301"}},
                             {{"projectId", 503},
                              {"projectNo", "XM-503"},
                              {"projectName", "他人展厅"},
                              {"clientProfileId", "309"}}};
    // Application 42 has a line and a project relation with stored ids, so that the edit round
    // trip can show which of them are sent back. The second application exists for its id a/b,
    // whose slash would split the path if it were not encoded.
    seed.factory.applications = {{{"invoiceApplyId", 42},
                                  {"billNo", "FP2026042"},
                                  {"applyType", "project"},
                                  {"projectId", 501},
                                  {"profileId", 301},
                                  {"invoiceTitle", "华东建设有限公司"},
                                  {"invoiceItem", "技术服务费"},
                                  {"invoiceAmount", "1200.50"},
                                  {"invoiceType", "special"},
                                  {"invoiceStage", "advance"},
                                  {"taxRate", "6"},
                                  {"status", "submitted"},
                                  {"approveStatus", "back"},
                                  {"items",
                                   {{{"invoiceItemId", 71},
                                     {"invoiceItemMasterId", 31},
                                     {"invoiceItem", "技术服务费"},
                                     {"invoiceAmount", "1200.50"},
                                     {"invoiceType", "special"},
                                     {"invoiceStage", "advance"},
                                     {"taxRate", "6"}}}},
                                  {"relationItems",
                                   {{{"relationId", 9},
                                     {"projectId", 501},
                                     {"invoiceStatus", "advance"},
                                     {"projectNameSnapshot", "华东展厅"}}}}},
                                 {{"invoiceApplyId", "a/b"}, {"applyType", "no_project"}}};
    return seed;
}

// A valid new application without an application id, bill number or status. Tests compare the
// service's record with these values, so a change here has to be followed in the expected body.
InvoiceApplyRequest newRequest()
{
    InvoiceApplyRequest request;
    request.applyType = QStringLiteral("no_project");
    request.profileId = QStringLiteral("301");
    request.invoiceTitle = QStringLiteral("华东建设有限公司");
    request.invoiceIssuerId = QStringLiteral("11");
    request.invoiceIssuerName = QStringLiteral("本公司");
    // The phone is set to an empty text on purpose: the body must leave it out, whereas an empty
    // tax rate is sent.
    request.phone = QString();
    request.invoiceItem = QStringLiteral("技术服务费");
    request.invoiceAmount = QStringLiteral("88.80");
    request.invoiceType = QStringLiteral("normal");
    request.invoiceStage = QStringLiteral("final");
    // The single line repeats the item, amount, type and stage given above for the whole
    // application: 88.80, normal, final. It refers to item 31 of the seed.
    request.items = {{std::nullopt, QStringLiteral("31"), QStringLiteral("技术服务费"),
                      QStringLiteral("88.80"), QStringLiteral("normal"), QStringLiteral("final"), QString(),
                      std::nullopt}};
    return request;
}

// One local service with its signed-in client and the record of what reached the invoice routes.
// Each test or table row makes its own, so saved records and request lists do not carry over.
struct ApplyApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    // Shared with the installed routes, so what the service stores while a test runs can be read
    // from here afterwards.
    std::shared_ptr<InvoiceApplyRouteState> routes;

    explicit ApplyApiWorld(InvoiceApplyRoutesSeed seed = smallSeed())
    {
        // The routes go in before the sign-in, so they are ready for the first request of a test.
        // The seed is moved in and is fixed from here on; a test has to make its changes before
        // constructing the world.
        routes = installInvoiceApplyRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // Each call makes a new API object over the fixture's one client, so the session is the same
    // for all of them.
    InvoiceApplyApi api() { return InvoiceApplyApi(ApiOperations::of(*fixture.client)); }
    // Gives the newest request of the whole service, with its query and percent encoding as sent.
    // Call it after an awaited operation: back() needs at least one request, and the newest has to
    // be the one in question.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
    // The targets in the order of arrival, turned into Qt strings so that a failed comparison
    // prints them.
    QStringList reads() const
    {
        QStringList targets;
        for (const std::string &target : routes->reads()) {
            targets.append(QString::fromStdString(target));
        }
        return targets;
    }
};

// One API operation by name, for tables over every operation; gives how many records it read.
QCoro::Task<int> run(InvoiceApplyApi api, QString operation)
{
    // The API object and the name are taken by value because a coroutine can outlive the call that
    // started it. The callers pass temporaries such as world.api(), and a reference to one would
    // dangle after the first suspension.
    if (operation == QLatin1String("dict")) {
        co_return static_cast<int>((co_await api.listDict(QStringLiteral("erp_invoice_type"))).size());
    }
    if (operation == QLatin1String("profiles")) {
        co_return static_cast<int>((co_await api.listInvoiceProfiles()).size());
    }
    if (operation == QLatin1String("items")) {
        co_return static_cast<int>((co_await api.listInvoiceItems()).size());
    }
    if (operation == QLatin1String("issuers")) {
        co_return static_cast<int>((co_await api.listInvoiceIssuers()).size());
    }
    if (operation == QLatin1String("projects")) {
        co_return static_cast<int>((co_await api.listProjects(QStringLiteral("301"))).size());
    }
    // These operations do not give a list, so the function ends with 1 to say that the call came
    // back. A name that matches no branch ends there as well, so the names in the tables have to
    // be spelled exactly as here.
    if (operation == QLatin1String("detail")) {
        co_await api.getForEdit(QStringLiteral("42"));
    } else if (operation == QLatin1String("submit")) {
        co_await api.submit(newRequest());
    } else if (operation == QLatin1String("update")) {
        co_await api.update(newRequest());
    }
    co_return 1;
}

} // namespace

// QtTest pairs a slot with the one of the same name ending in _data and runs it once per row.
// QTEST in the bodies compares a value with the current row's column of that name, which is why
// such columns are not fetched first.
class TestInvoiceApplyApi final : public QObject
{
    Q_OBJECT

private slots:
    void readsOptionsInOrderWithTheirQueries();
    void projectKeyword_data();
    void projectKeyword();
    void listShapes_data();
    void listShapes();
    void fallbacks_data();
    void fallbacks();
    void getForEdit_data();
    void getForEdit();
    void savesBodiesThroughTheRepository();
    void avRoutesKeepTheirOwnRecordsOverTheWorkflowRoutes();
};

void TestInvoiceApplyApi::readsOptionsInOrderWithTheirQueries()
{
    ApplyApiWorld world;
    // The repository sits on top of the API object, so the reads below go through both layers
    // before they reach the service.
    InvoiceApplyRepository repository(world.api());

    const auto types = awaitOutcome(repository.loadDict(QStringLiteral("erp_invoice_type")));
    // A read that failed has no value, so the failure text is shown and the test left before the
    // value is dereferenced below.
    QVERIFY2(types.value, qPrintable(failureOf(types.error)));
    QCOMPARE(*types.value, (QList<DictOption>{{QStringLiteral("special"), QStringLiteral("专票")},
                                              {QStringLiteral("normal"), QStringLiteral("普票")}}));
    const auto profiles = awaitOutcome(repository.loadProfiles());
    QVERIFY2(profiles.value, qPrintable(failureOf(profiles.error)));
    QCOMPARE(profiles.value->size(), 1);
    QCOMPARE(profiles.value->front().profileId, QStringLiteral("301"));
    QCOMPARE(profiles.value->front().taxNo, std::optional<QString>(QStringLiteral("91310000")));
    // The stored phone is JSON null and must come out as not set rather than as an empty text or
    // the word null.
    QVERIFY(!profiles.value->front().phone);
    const auto items = awaitOutcome(repository.loadInvoiceItems());
    QVERIFY2(items.value, qPrintable(failureOf(items.error)));
    QCOMPARE(*items.value, (QList<InvoiceItemVo>{{QStringLiteral("31"), QStringLiteral("技术服务费")}}));
    const auto issuers = awaitOutcome(repository.loadIssuers());
    QVERIFY2(issuers.value, qPrintable(failureOf(issuers.error)));
    QCOMPARE(*issuers.value, (QList<InvoiceIssuerVo>{{QStringLiteral("11"), QStringLiteral("本公司")}}));
    const auto projects = awaitOutcome(repository.loadProjects(QStringLiteral("301")));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    // Two of the three seeded projects belong to profile 301, and they keep the service's order,
    // so XM-502 is second.
    QCOMPARE(projects.value->size(), 2);
    QCOMPARE(projects.value->at(1).projectNo, QStringLiteral("XM-502"));

    // The comparison is exact in number, order and query text: each loader sends one request, in
    // the order called above. An extra request or a reordered parameter fails here even if the
    // returned data is right.
    QCOMPARE(world.reads(),
             (QStringList{
                 "/system/dict/data/type/erp_invoice_type",
                 "/erp/selector/invoice-profile/options?pageNum=1&pageSize=50&status=enabled",
                 "/erp/selector/invoice-item/options?pageNum=1&pageSize=50&status=enabled",
                 "/erp/selector/invoiceIssuers?includeDisabled=false",
                 "/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true&allowSettled=true"
                 "&clientProfileId=301",
             }));
}

void TestInvoiceApplyApi::projectKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    // The target without a keyword is the base for the rows; a real keyword adds projectName at
    // its end.
    const QString base =
        QStringLiteral("/erp/selector/project/"
                       "options?pageNum=1&pageSize=50&selectable=true&allowSettled=true&clientProfileId=301");
    QTest::newRow("no keyword") << "" << base << 2;
    QTest::newRow("blanks only: no projectName") << "   " << base << 2;
    // The blanks around the keyword go before encoding, then the text is encoded as UTF-8: 展
    // becomes %E5%B1%95 and 厅 becomes %E5%8E%85. Blanks that stayed would show up as %20.
    QTest::newRow("surrounding blanks dropped") << "  展厅 " << base + "&projectName=%E5%B1%95%E5%8E%85" << 1;
}

void TestInvoiceApplyApi::projectKeyword()
{
    QFETCH(QString, keyword);
    ApplyApiWorld world;
    const auto projects = awaitOutcome(world.api().listProjects(QStringLiteral("301"), keyword));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QTEST(int(projects.value->size()), "count");
    QTEST(world.lastTarget(), "query");
}

// A list may come bare, under rows or under a further data field, and anything else reads as empty
// without an error. Entries that are not objects are dropped one by one and do not spoil the rest.
void TestInvoiceApplyApi::listShapes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("count");
    const QString dict = QStringLiteral("/system/dict/data/type/erp_invoice_type");
    QTest::newRow("dictionary: rows of an object")
        << "dict" << dict << R"({"rows":[{"dictValue":"a"},{"dictValue":"b"}]})" << 2;
    // Rows that are null do not count as a list, so the reader goes on to data and finds one
    // entry.
    QTest::newRow("dictionary: null rows, data of an object")
        << "dict" << dict << R"({"rows":null,"data":[{"dictValue":"a"}]})" << 1;
    QTest::newRow("dictionary: a text reads empty") << "dict" << dict << R"("special")" << 0;
    QTest::newRow("dictionary: null data reads empty") << "dict" << dict << "null" << 0;
    // Of the object and the number 7 only the object is a record, hence a count of 1.
    QTest::newRow("profiles: an object and a number") << "profiles"
                                                      << "/erp/selector/invoice-profile/options"
                                                      << R"([{"profileId":1},7])" << 1;
    QTest::newRow("items: rows not a list") << "items"
                                            << "/erp/selector/invoice-item/options"
                                            << R"({"rows":{"itemId":1}})" << 0;
    QTest::newRow("issuers: bare list") << "issuers"
                                        << "/erp/selector/invoiceIssuers"
                                        << R"([{"issuerId":1},{"issuerId":2}])" << 2;
    // The text between the two objects is skipped, so three entries give two projects.
    QTest::newRow("projects: data under data") << "projects"
                                               << "/erp/selector/project/options"
                                               << R"({"data":[{"projectId":1},"x",{"projectId":2}]})" << 2;
}

void TestInvoiceApplyApi::listShapes()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, data);
    InvoiceApplyRoutesSeed seed = smallSeed();
    // Replies are keyed by method and path without the query, so one key answers the request
    // whatever paging it carries. The JSON of the row becomes the data of a successful envelope;
    // the row does not spell out the envelope itself.
    seed.replies["GET " + path.toStdString()] = ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    ApplyApiWorld world(std::move(seed));
    const auto read = awaitOutcome(run(world.api(), operation));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    QTEST(*read.value, "count");
}

// An empty server message leads to the operation's own text, and a message that is there wins over
// it, as the last row shows with the same path as the profiles row.
void TestInvoiceApplyApi::fallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("dictionary") << "dict"
                                << "GET"
                                << "/system/dict/data/type/erp_invoice_type"
                                << ""
                                << "api: 获取字典失败";
    QTest::newRow("profiles") << "profiles"
                              << "GET"
                              << "/erp/selector/invoice-profile/options"
                              << ""
                              << "api: 获取开票抬头列表失败";
    QTest::newRow("items") << "items"
                           << "GET"
                           << "/erp/selector/invoice-item/options"
                           << ""
                           << "api: 获取开票项目列表失败";
    QTest::newRow("issuers") << "issuers"
                             << "GET"
                             << "/erp/selector/invoiceIssuers"
                             << ""
                             << "api: 获取开票主体失败";
    QTest::newRow("projects") << "projects"
                              << "GET"
                              << "/erp/selector/project/options"
                              << ""
                              << "api: 获取项目列表失败";
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/erp/finance/invoice/42"
                            << ""
                            << "api: 获取发票申请失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/finance/invoice"
                            << ""
                            << "api: 提交失败";
    // Saving an edit uses the same path as submitting, so the method column is what keeps the two
    // rows apart.
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/finance/invoice"
                            << ""
                            << "api: 保存发票申请失败";
    QTest::newRow("server text kept") << "profiles"
                                      << "GET"
                                      << "/erp/selector/invoice-profile/options"
                                      << "抬头服务维护中"
                                      << "api: 抬头服务维护中";
}

void TestInvoiceApplyApi::fallbacks()
{
    // The shared check runs the operation named in the row. The lambda gives it the number of
    // factory records created and updated together, so it can tell whether a failed save left
    // something behind.
    checkEnvelopeFallback<ApplyApiWorld>(run, [](const ApplyApiWorld &world) {
        return world.routes->created(false).size() + world.routes->updated(false).size();
    });
}

// The detail is accepted only if it carries an id that equals the requested one after trimming
// both. In the code column -1 means a failure without a body code; rows that succeed have 0, which
// is not compared.
void TestInvoiceApplyApi::getForEdit_data()
{
    QTest::addColumn<QString>("invoiceApplyId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    const QString mismatch = QStringLiteral("api: 发票申请详情与当前业务单据不一致");
    QTest::newRow("stored record") << "42"
                                   << ""
                                   << "/erp/finance/invoice/42"
                                   << "none" << 0;
    // The id is trimmed for the comparison but not for the request: " 42 " goes out as %2042%20
    // and still matches the number 42 in the reply.
    QTest::newRow("surrounding blanks, the id a JSON number")
        << " 42 "
        << R"({"code":200,"data":{"invoiceApplyId":42,"applyType":"no_project"}})"
        << "/erp/finance/invoice/%2042%20"
        << "none" << 0;
    QTest::newRow("id encoded as one segment") << "a/b"
                                               << ""
                                               << "/erp/finance/invoice/a%2Fb"
                                               << "none" << 0;
    // Two rules in one row: code 0 counts as success just like 200, and blanks around the stored
    // id do not make it another application.
    QTest::newRow("padded stored id is the same") << "42"
                                                  << R"({"code":0,"data":{"invoiceApplyId":" 42 "}})"
                                                  << "/erp/finance/invoice/42"
                                                  << "none" << 0;
    // The envelope itself is successful, so the refusal arises on the client and there is no
    // server code to report.
    QTest::newRow("another application: refused without a code")
        << "42"
        << R"({"code":200,"data":{"invoiceApplyId":"43"}})"
        << "/erp/finance/invoice/42" << mismatch << -1;
    QTest::newRow("detail without id: refused") << "42"
                                                << R"({"code":200,"data":{"applyType":"project"}})"
                                                << "/erp/finance/invoice/42" << mismatch << -1;
    // Trimmed, the requested blanks and the empty id would be equal. The row makes sure that an
    // empty id counts as missing before the two are compared.
    QTest::newRow("empty id in the detail counts as none") << "  "
                                                           << R"({"code":200,"data":{"invoiceApplyId":""}})"
                                                           << "/erp/finance/invoice/%20%20" << mismatch << -1;
    // The envelope says 200, but an array cannot be a detail. The failure keeps the server's text
    // and its code 200, unlike a mismatched id, which has no code.
    QTest::newRow("data no object, server text") << "42"
                                                 << R"({"code":200,"msg":"记录已删除","data":[]})"
                                                 << "/erp/finance/invoice/42"
                                                 << "api: 记录已删除" << 200;
    QTest::newRow("data absent, fallback with the code") << "42"
                                                         << R"({"code":200,"msg":""})"
                                                         << "/erp/finance/invoice/42"
                                                         << "api: 获取发票申请失败" << 200;
    QTest::newRow("failed envelope with its message") << "42"
                                                      << R"({"code":601,"msg":"无权查看"})"
                                                      << "/erp/finance/invoice/42"
                                                      << "api: 无权查看" << 601;
}

void TestInvoiceApplyApi::getForEdit()
{
    QFETCH(QString, invoiceApplyId);
    QFETCH(QString, reply);
    QFETCH(int, code);
    InvoiceApplyRoutesSeed seed = smallSeed();
    if (!reply.isEmpty()) {
        // The key uses the id as given, not its encoded form, so the padded id is looked up with
        // its blanks. Here the reply is the whole envelope, which lets a row set the code, leave
        // out data or add a message. With an empty reply the seeded record answers.
        seed.replies["GET /erp/finance/invoice/" + invoiceApplyId.toStdString()] =
            ServiceBody::parse(reply.toStdString());
    }
    ApplyApiWorld world(std::move(seed));
    const auto outcome = awaitOutcome(world.api().getForEdit(invoiceApplyId));
    // An operation that has not finished has no error either, so it must be ruled out before a
    // missing error is read as success.
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QTEST(world.lastTarget(), "target");
    if (outcome.error) {
        // A negative code in the row stands for no code at all and is turned into an empty
        // optional for the comparison.
        QCOMPARE(bodyCodeOf(outcome.error), code < 0 ? std::nullopt : std::optional<int>(code));
    } else {
        // The value exists only when there was no error. Both sides are trimmed because either the
        // requested or the stored id may be padded in the rows.
        QCOMPARE(outcome.value->invoiceApplyId.value_or(QString()).trimmed(), invoiceApplyId.trimmed());
    }
}

void TestInvoiceApplyApi::savesBodiesThroughTheRepository()
{
    ApplyApiWorld world;
    // Built from the client directly, unlike the repository in the options test, which is given an
    // API object.
    InvoiceApplyRepository repository(*world.fixture.client);

    const InvoiceApplyRequest created = newRequest();
    const auto submitted = awaitOutcome(repository.submit(created));
    // Saving returns no value, so success is judged by having finished without an error.
    QVERIFY2(submitted.done && !submitted.error, qPrintable(failureOf(submitted.error)));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/finance/invoice"));
    QCOMPARE(world.fixture.service.requests().back().method, std::string("POST"));
    QCOMPARE(world.routes->created(false).size(), std::size_t(1));
    // The ordered JSON type keeps the fields as they were sent, which lets the key list below
    // check their order and not just their presence.
    const OrderedJson body = world.routes->created(false).front();
    QStringList keys;
    for (auto field = body.begin(); field != body.end(); ++field) {
        keys.append(QString::fromStdString(field.key()));
    }
    // A new application: no ids, no status; the empty phone left out, the empty tax rate sent.
    QCOMPARE(keys, (QStringList{"applyType", "profileId", "invoiceTitle", "invoiceIssuerId",
                                "invoiceIssuerName", "invoiceItem", "invoiceAmount", "invoiceType",
                                "invoiceStage", "taxRate", "items", "projectRelations"}));
    QCOMPARE(body.at("taxRate"), OrderedJson(""));
    QCOMPARE(body.at("invoiceAmount"), OrderedJson("88.80"));
    // Without projects the relations still go out as an empty list and are not left out like the
    // phone.
    QCOMPARE(body.at("projectRelations"), OrderedJson::array());
    QCOMPARE(body.at("items").size(), std::size_t(1));
    // Comparing the dumps covers the values and their order in one go: what arrived is the
    // request's own JSON with nothing added on the way.
    QCOMPARE(QString::fromStdString(body.dump()), QString::fromStdString(created.toJson().dump()));
    // The service numbers new applications itself; the first one becomes 990001, an id that is not
    // in the seed.
    QVERIFY(world.routes->application(false, "990001"));

    const auto stored = awaitOutcome(repository.loadForEdit(QStringLiteral("42")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->projectRelations.size(), 1);
    QCOMPARE(stored.value->projectRelations.front().relationId, std::optional<QString>(QStringLiteral("9")));
    // Works on a copy with one changed amount, so the other values sent below must come from what
    // was read of application 42.
    InvoiceApplyRequest edited = *stored.value;
    edited.invoiceAmount = QStringLiteral("1300");
    const auto updated = awaitOutcome(repository.update(edited));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    QCOMPARE(world.fixture.service.requests().back().method, std::string("PUT"));
    const OrderedJson sent = world.routes->updated(false).front();
    // A stored application carries what was read of it.
    QCOMPARE(sent.at("invoiceApplyId"), OrderedJson("42"));
    QCOMPARE(sent.at("billNo"), OrderedJson("FP2026042"));
    QCOMPARE(sent.at("status"), OrderedJson("submitted"));
    QCOMPARE(sent.at("approveStatus"), OrderedJson("back"));
    // The project 501 is sent twice, in the plain id list and in the relation. The relation is cut
    // down to the project and its invoice status: the relation id 9, although read above, and the
    // stored project name do not go back.
    QCOMPARE(sent.at("projectIds"), OrderedJson::array({"501"}));
    QCOMPARE(sent.at("projectRelations"),
             OrderedJson::parse(R"([{"projectId":"501","invoiceStatus":"advance"}])"));
    QCOMPARE(sent.at("items").at(0).at("invoiceItemId"), OrderedJson("71"));
    // The amount goes as typed; the service keeps it as money.
    QCOMPARE(sent.at("invoiceAmount"), OrderedJson("1300"));
    // The service stores 1300 as 1300.00, so the sent text and the stored text are compared
    // separately.
    QCOMPARE(world.routes->application(false, "42")->at("invoiceAmount"), OrderedJson("1300.00"));
}

void TestInvoiceApplyApi::avRoutesKeepTheirOwnRecordsOverTheWorkflowRoutes()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    // The workflow routes serve the same detail paths to the approval screens; installed later, the
    // invoice routes answer them from their store.
    installWorkflowRoutes(fixture.service);
    InvoiceApplyRoutesSeed seed = smallSeed();
    // The two projects belong to different profiles, so the filtered read at the end can tell a
    // working filter from one that returns everything.
    seed.av.projects = {{{"projectId", 801}, {"projectName", "av 展厅"}, {"clientProfileId", "401"}},
                        {{"projectId", 802}, {"projectName", "av 仓库"}, {"clientProfileId", "402"}}};
    const auto routes = installInvoiceApplyRoutes(fixture.service, std::move(seed));
    QVERIFY(fixture.signIn());
    // Reads the raw envelope without the invoice API. The bill number FP2026042 comes from the
    // seed, so it shows that the invoice routes and not the workflow routes answered.
    const auto factory =
        awaitOutcome(ApiOperations::of(*fixture.client).get(QStringLiteral("/erp/finance/invoice/42"), {}));
    QVERIFY2(factory.value, qPrintable(failureOf(factory.error)));
    QCOMPARE(factory.value->data.at("billNo"), Json("FP2026042"));

    // The domain is chosen at sign-in, so the factory session is ended before one for the av
    // domain starts.
    QVERIFY(fixture.signOut());
    QVERIFY(fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    // Made after the second sign-in, because the operations are bound to the scope of the session
    // that is current at this point.
    const ApiOperations operations = ApiOperations::of(*fixture.client, fixture.scope());
    const auto created =
        awaitOutcome(operations.post(QStringLiteral("/av/finance/invoice/save"), newRequest().toJson()));
    QVERIFY2(created.value, qPrintable(failureOf(created.error)));
    // The flag selects the domain, with true for av. The save has to appear there once, and the
    // factory record has to stay empty although both domains share one service.
    QCOMPARE(routes->created(true).size(), std::size_t(1));
    QVERIFY(routes->created(false).empty());
    const auto stored = awaitOutcome(operations.get(QStringLiteral("/av/finance/invoice/990001"), {}));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    // A newly saved application starts as pending, and the service makes its bill number by
    // putting FP before the new id: 990001 gives FP990001.
    QCOMPARE(stored.value->data.at("approveStatus"), Json("pending"));
    QCOMPARE(stored.value->data.at("billNo"), Json("FP990001"));

    // The av route filters by referenceProfileId, where the factory one takes clientProfileId. It
    // is matched with the seed's clientProfileId, so 402 leaves project 802 alone.
    const auto projects =
        awaitOutcome(operations.get(QStringLiteral("/av/selector/project/options"),
                                    {{QStringLiteral("referenceProfileId"), QStringLiteral("402")}}));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    // The page as the data list, as in the factory domain.
    QVERIFY(projects.value->data.is_array());
    QCOMPARE(projects.value->data.size(), std::size_t(1));
    // The id is still a JSON number here, since no typed reader has turned it into text.
    QCOMPARE(projects.value->data.at(0).at("projectId"), Json(802));
}

// The guiless main is enough because the tests use the network and an event loop but no widgets.
APP_TEST_GUILESS_MAIN(TestInvoiceApplyApi)
#include "test_invoice_apply_api.moc"
