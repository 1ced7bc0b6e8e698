/*
 * Checks the project list API at three levels: the parameters a query turns into, the handling of
 * answers queued in a fake, and real requests to a local HTTP service. The fake hands out its
 * queued answers in order and records each path and query, so the tests can tell a bad argument,
 * refused before sending, from a bad answer. Failures carry a message and, where an answer was
 * received, its body code. The largest test sends the same answer through two ways of reading
 * rows, straight from the parser and from a parsed tree, and demands the same result from both.
 */
#include "core/errors.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/desktop_project_list_repository.h"
#include "project_test_doubles.h"

#include "service/project_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The body is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle once the caller returned.
QCoro::Task<ApiResponse> dictionaryReply(Json body)
{
    co_return ApiResponse::fromJson(body);
}

// Gives the name of the argument an ArgumentError blames, and a fixed text for other exceptions,
// so that a comparison fails readably. The pointer must not be null, as rethrowing a null one is
// undefined.
QString argumentOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &exception) {
        return exception.name();
    } catch (...) {
        return QStringLiteral("not an argument error");
    }
}

// A list answer of these rows (JSON texts), with the envelope of a good page.
QString listBody(const QStringList &rows, qint64 total = -1)
{
    return QStringLiteral(R"({"code":200,"msg":"ok","rows":[%1],"total":%2})")
        .arg(rows.join(QLatin1Char(',')))
        .arg(total < 0 ? rows.size() : total);
}

// A row with its id and members as written.
QString rowWith(int id, const QString &members)
{
    return QStringLiteral(R"({"projectId":"p%1",%2})").arg(id).arg(members);
}

// One row per key the row reads and per kind of value the service might send under it.
QString everyFieldOfEveryType()
{
    // The numbers sit where conversions tend to differ: the largest unsigned 64-bit integer, a
    // whole number written with ".0", a negative zero and a large exponent that still fits a
    // double.
    const QStringList values{QStringLiteral("12"),
                             QStringLiteral("-7"),
                             QStringLiteral("18446744073709551615"),
                             QStringLiteral("1200.0"),
                             QStringLiteral("0.1"),
                             QStringLiteral("1.5e300"),
                             QStringLiteral("-0.0"),
                             QStringLiteral("true"),
                             QStringLiteral("false"),
                             QStringLiteral("null"),
                             QStringLiteral(R"("")"),
                             QStringLiteral(R"(" 二 ")"),
                             QStringLiteral(R"({"a":[1,{"b":null}]})"),
                             QStringLiteral("[]"),
                             QStringLiteral("\"\\u4e2d\\n\\ud83d\\ude00\\\"\"")};
    QStringList rows;
    int id = 0;
    for (const std::string_view key : DesktopProjectListRow::textKeys()) {
        // rowWith already writes the id, and a null or blank second one would make the whole page
        // fail.
        if (key == "projectId") {
            continue;
        }
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        for (const QString &value : values) {
            rows.append(rowWith(++id, QStringLiteral(R"("%1":%2)").arg(name, value)));
        }
    }
    return listBody(rows);
}

} // namespace

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row. A
// new test must be declared under private slots to be found.
class TestDesktopProjectListApi final : public QObject
{
    Q_OBJECT

private slots:
    void listFailures_data();
    void listFailures();
    void listReadsRowsInOrder();
    void sentParameters_data();
    void sentParameters();
    void detailChecksTheProject();
    void removeManySendsDistinctIds();
    void removeRefusesBadIds_data();
    void removeRefusesBadIds();
    void dictionaryLabels();
    void overTheLocalService();
    void streamedRowsReadAsTheTree_data();
    void streamedRowsReadAsTheTree();
};

// Each row gives an answer, the message the user gets and the code the failure must keep. A
// missing code is reported as -1, and a blank server message gives way to the default text. Code 0
// counts as success, so its row fails on the shape of the list instead.
void TestDesktopProjectListApi::listFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::newRow("negative total") << R"({"code":200,"rows":[],"total":-1})"
                                    << "项目列表响应格式异常" << 200;
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "获取项目列表失败" << -1;
    QTest::newRow("blank msg") << R"({"code":500,"msg":"  "})"
                               << "获取项目列表失败" << 500;
    // The code may be sent as text, and the message is trimmed.
    QTest::newRow("server msg") << R"({"code":"401","msg":" 未登录 "})"
                                << "未登录" << 401;
    QTest::newRow("rows not a list") << R"({"code":0,"rows":{},"total":1})"
                                     << "项目列表响应格式异常" << 0;
    // The first row is good, yet the page fails as a whole: bad rows are not skipped.
    QTest::newRow("row not an object") << R"({"code":200,"rows":[{"projectId":1},5],"total":2})"
                                       << "项目列表行格式异常" << 200;
    QTest::newRow("row without id") << R"({"code":200,"rows":[{"projectId":" "}],"total":1})"
                                    << "项目列表行缺少 projectId" << 200;
}

void TestDesktopProjectListApi::listFailures()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    auto fake = ProjectListFake::create();
    fake->queuedGets[ProjectListFake::anyPath].append(JsonText::parse(body.toUtf8()));
    const auto outcome = awaitOutcome(fakeProjectListApi(fake).list(DesktopProjectListQuery{}));
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QTEST(failureMessage(outcome.error), "message");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
}

// Two answers are queued and used in turn: an empty page whose code and total are text, then a
// page whose rows must keep the service's order.
void TestDesktopProjectListApi::listReadsRowsInOrder()
{
    auto fake = ProjectListFake::create();
    fake->queuedGets[ProjectListFake::anyPath].append(
        JsonText::parse(R"({"code":"200","rows":[],"total":"0"})"));
    fake->queuedGets[ProjectListFake::anyPath].append(JsonText::parse(
        R"({"code":200,"rows":[{"projectId":2,"laborCost":1200.0},{"projectId":"1"}],"total":30})"));
    const auto api = fakeProjectListApi(fake);
    const auto empty = awaitOutcome(api.list(DesktopProjectListQuery{}));
    QVERIFY(empty.value);
    QCOMPARE(empty.value->total, 0);
    QVERIFY(empty.value->rows.isEmpty());
    const auto page = awaitOutcome(api.list(DesktopProjectListQuery{}.withPage(3)));
    QVERIFY(page.value);
    // The total is the service's own count, not the number of rows on this page, which is 2.
    QCOMPARE(page.value->total, 30);
    QCOMPARE(page.value->rows.size(), 2);
    // A numeric id is read as text, and 2 stays ahead of "1": the rows are not sorted on arrival.
    QCOMPARE(page.value->rows[0].projectId, QStringLiteral("2"));
    // A floating-point amount keeps its ".0".
    QVERIFY(page.value->rows[0].laborCost.endsWith(QStringLiteral(".0")));
    QCOMPARE(fake->gets[1].path, QStringLiteral("/erp/project/list"));
    QCOMPARE(fake->gets[1].query.first(), (QPair<QString, QString>{"pageNum", "3"}));
}

// The answer must be about the project asked for. Asking for " 42 " sends 42 after trimming, and
// an answer about 43 is refused even though its code is 200. Data that is not an object gets a
// message of its own.
void TestDesktopProjectListApi::detailChecksTheProject()
{
    auto fake = ProjectListFake::create();
    fake->queuedGets[ProjectListFake::anyPath].append(
        JsonText::parse(R"({"code":200,"data":{"projectId":43}})"));
    fake->queuedGets[ProjectListFake::anyPath].append(JsonText::parse(R"({"code":200,"data":[]})"));
    fake->queuedGets[ProjectListFake::anyPath].append(
        JsonText::parse(R"({"code":200,"data":{"projectId":"a/b"}})"));
    const auto api = fakeProjectListApi(fake);
    const auto other = awaitOutcome(api.detail(QStringLiteral(" 42 ")));
    QCOMPARE(fake->gets[0].path, QStringLiteral("/erp/project/42"));
    QCOMPARE(failureMessage(other.error), QStringLiteral("项目详情与当前项目不一致"));
    QCOMPARE(bodyCodeOf(other.error), std::optional<int>(200));
    const auto notAMap = awaitOutcome(api.detail(QStringLiteral("42")));
    QCOMPARE(failureMessage(notAMap.error), QStringLiteral("项目详情响应格式异常"));
    QCOMPARE(bodyCodeOf(notAMap.error), std::optional<int>(200));
    // An id stays one path segment, whatever it holds.
    const auto slashed = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY(slashed.value);
    QCOMPARE(fake->gets[2].path, QStringLiteral("/erp/project/a%2Fb"));

    const auto blank = awaitOutcome(api.detail(QStringLiteral("  ")));
    QVERIFY(blank.error);
    try {
        std::rethrow_exception(blank.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.name(), QStringLiteral("projectId"));
    } catch (...) {
        QFAIL("not an argument error");
    }
    // Still the three requests from above: the blank id was refused before anything was sent.
    QCOMPARE(fake->gets.size(), 3);
}

// Ids are trimmed before duplicates are dropped, so "3", " 3" and "5" go out as one request for
// 3,5. A single remove reports a blank server message with the default text.
void TestDesktopProjectListApi::removeManySendsDistinctIds()
{
    auto fake = ProjectListFake::create();
    fake->queuedDeletes.append(JsonText::parse(R"({"code":200,"msg":"ok"})"));
    fake->queuedDeletes.append(JsonText::parse(R"({"code":500,"msg":" "})"));
    const auto api = fakeProjectListApi(fake);
    const auto sent =
        awaitOutcome(api.removeMany({QStringLiteral("3"), QStringLiteral(" 3"), QStringLiteral("5")}));
    QVERIFY(sent.done && !sent.error);
    QCOMPARE(fake->deletes.size(), 1);
    QCOMPARE(fake->deletes[0].path, QStringLiteral("/erp/project/3,5"));
    const auto failed = awaitOutcome(api.remove(QStringLiteral("7")));
    QCOMPARE(failureMessage(failed.error), QStringLiteral("删除项目失败"));
    QCOMPARE(bodyCodeOf(failed.error), std::optional<int>(500));
}

// All ids share one path segment, joined by commas. An id containing a comma would therefore read
// as two projects, and ".." would be a step up in the path. One blank id spoils the whole call,
// even beside a good one.
void TestDesktopProjectListApi::removeRefusesBadIds_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("comma") << QStringList{QStringLiteral("1,2")};
    QTest::newRow("blank") << QStringList{QStringLiteral("4"), QStringLiteral(" ")};
    QTest::newRow("dot segment") << QStringList{QStringLiteral("..")};
}

void TestDesktopProjectListApi::removeRefusesBadIds()
{
    QFETCH(QStringList, ids);
    auto fake = ProjectListFake::create();
    const auto api = fakeProjectListApi(fake);
    const auto outcome = awaitOutcome(api.removeMany(ids));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("项目身份无效"));
    QCOMPARE(argumentOf(outcome.error), QStringLiteral("projectIds"));
    // Rows with a single id also go through remove(), which must refuse in the same way and blame
    // the same argument name, projectIds.
    if (ids.size() == 1) {
        const auto one = awaitOutcome(api.remove(ids.front()));
        QCOMPARE(failureMessage(one.error), QStringLiteral("项目身份无效"));
        QCOMPARE(argumentOf(one.error), QStringLiteral("projectIds"));
    }
    QVERIFY(fake->deletes.isEmpty());
}

// Values and labels are trimmed, and entries where either is blank are dropped. "issued" occurs
// twice, once with spaces: the later label wins, while the entry stays ahead of "unissued".
void TestDesktopProjectListApi::dictionaryLabels()
{
    const Json body = JsonText::parse(
        R"({"code":200,"data":[{"dictValue":" issued ","dictLabel":" 已开票 "},{"dictValue":" ","dictLabel":"空"},{"dictValue":"x","dictLabel":""},{"dictValue":"unissued","dictLabel":"未开"},{"dictValue":"issued","dictLabel":"已开"}]})");
    QString requested;
    // The reader passed here records the path by reference, so "requested" has to outlive the
    // repository; the fake API beside it is not asked for anything.
    DesktopProjectListRepository repository(fakeProjectListApi(ProjectListFake::create()),
                                            [&requested, body](QString path) {
                                                requested = path;
                                                return dictionaryReply(body);
                                            });
    const auto labels = awaitOutcome(repository.loadInvoiceStatusLabels());
    QVERIFY(labels.value);
    QCOMPARE(requested, QStringLiteral("/system/dict/data/type/erp_invoice_status"));
    const DesktopStatusLabels expected{{"issued", "已开"}, {"unissued", "未开"}};
    QCOMPARE(*labels.value, expected);
}

// Repeats the main calls with the real client, so that encoding and paging are checked on requests
// that crossed HTTP.
void TestDesktopProjectListApi::overTheLocalService()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    ProjectRoutesSeed seed;
    seed.projects = generateProjects(23, false, 1);
    // An id with a slash, for the detail request below.
    seed.projects[0]["projectId"] = "a/b";
    auto routes = installProjectRoutes(fixture.service, seed);
    QVERIFY(fixture.signIn());
    ApiClient *client = fixture.client.get();
    const DesktopProjectListApi api(ApiOperations::of(*client));

    DesktopProjectListQuery query;
    query.pageSize = 10;
    query.orderByColumn = QStringLiteral("projectId");
    query.isAsc = QStringLiteral("ascending");
    const auto page = awaitOutcome(api.list(query.withPage(3)));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QCOMPARE(page.value->total, 23);
    // 23 projects in pages of 10 leave 3 for the third page.
    QCOMPARE(page.value->rows.size(), 3);
    const auto sent = fixture.service.requests("GET", "/erp/project/list").back();
    QCOMPARE(sent.queryValue("isAsc"), std::optional<std::string>("ascending"));
    // A floating-point amount keeps its ".0".
    QVERIFY(page.value->rows[0].laborCost.endsWith(QStringLiteral(".0")));

    const auto detail = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    // The target is compared as it was sent, still escaped; an unescaped slash would have split
    // the id into two segments.
    QCOMPARE(fixture.service.requests().back().target, std::string("/erp/project/a%2Fb"));

    const auto removed =
        awaitOutcome(api.removeMany({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2")}));
    QVERIFY(removed.done && !removed.error);
    QCOMPARE(fixture.service.requests("DELETE", "/erp/project/2,3").size(), std::size_t(1));
    // The repeated "2" counts once, so two of the 23 projects are gone from the general side.
    QCOMPARE(routes->count(false), std::size_t(21));
}

// The client's own GET, and the av area adapter's, read a page's rows straight from the parser;
// through a GET wrapped in a plain function the answer is parsed whole and the rows read from the
// tree. Both give the same page, or the same failure, for every answer, in both domains.
void TestDesktopProjectListApi::streamedRowsReadAsTheTree_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("body");
    // The failure's text, or empty for a page.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    const QString full = QStringLiteral(
        R"({"projectId":" 7 ","projectNo":"X-1","projectName":"项目\t甲","clientName":"客户",)"
        R"("clientProfileId":3,"peerProfileId":null,"peerName":"","clientPrincipal":"王",)"
        R"("projectManagerName":"李","laborCost":1200.0,"materialCost":"15.50","paymentAmount":0,)"
        R"("reimbursementAmount":-3.25,"establishDate":"2026-01-01 08:00:00","initialProjectAmount":"9",)"
        R"("entryDate":"2026-01-02","exitDate":"","contractFinalPaymentTime":"2026-03-01","projectStatus":"1",)"
        R"("approveStatus":"2","attachmentUrl":"/f/a b.pdf","finalReceivableAmount":12000.5,)"
        R"("totalCostAmount":"1550.50","profitAmount":10449.5,"invoiceStatus":"issued","receiptStatus":0,)"
        R"("remark":{"k":[1,2.0,"x"]},"extra":{"deep":[[[]]]},"createTime":"2026-01-01"})");
    // Puts nested arrays under one key of a row. The answer, its list and the row already take
    // three levels, so a depth of 125 reaches the limit of 128 exactly and 126 goes one beyond it.
    const auto nested = [](const QString &key, int depth) {
        return rowWith(
            1, QStringLiteral(R"("%1":%2)").arg(key, QString::fromStdString(nestedJsonArrays(depth))));
    };
    const QString deep = QStringLiteral("响应不是合法的 JSON: 嵌套超过 128 层");
    const QString beyondDouble = QStringLiteral("响应不是合法的 JSON: 数字超出范围");
    const QString noId = QStringLiteral("项目列表行缺少 projectId");
    const QString badRow = QStringLiteral("项目列表行格式异常");
    const QString badList = QStringLiteral("项目列表响应格式异常");

    for (const bool av : {false, true}) {
        // Starts a row with its name and the av column filled in; the lines below stream the other
        // three columns. The "av: " prefix keeps the names of the two rounds apart.
        const auto row = [av](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable((av ? QStringLiteral("av: ") : QString()) + QLatin1String(name)))
                   << av;
        };
        row("good rows") << listBody({full, rowWith(8, QStringLiteral(R"("projectName":"乙")"))}) << "" << 2;
        // 25 keys besides the id, each with 15 values, make 375 rows. Adding a value above or a
        // key to the row type changes this count.
        row("every field of every type") << everyFieldOfEveryType() << "" << 25 * 15;
        row("only the id") << listBody({QStringLiteral(R"({"projectId":5})")}) << "" << 1;
        row("a key twice: its last value")
            << listBody({rowWith(1, QStringLiteral(R"("projectName":"a","remark":"r","projectName":"b")"))})
            << "" << 1;
        // The name is first read as "a" and then replaced by null. Both readings must end alike,
        // so a leftover "a" in only one of them would show.
        row("a value, then null") << listBody({rowWith(
                                         1, QStringLiteral(R"("projectName":"a","projectName":null)"))})
                                  << "" << 1;
        row("no rows") << listBody({}, 0) << "" << 0;
        // The second list replaces the first, so rows already read have to be discarded: one row
        // remains, not three.
        row("rows twice: the last")
            << QStringLiteral(
                   R"({"code":200,"rows":[{"projectId":1},{"projectId":2}],"total":1,"rows":[{"projectId":3}]})")
            << "" << 1;
        // The same row a hundred times over, so this also shows that a page may repeat an id.
        row("a hundred full rows, parsed on the pool") << listBody(QStringList(100, full)) << "" << 100;
        row("a huge string") << listBody({rowWith(1, QStringLiteral(R"("projectName":"%1")")
                                                         .arg(QString(2 * 1024 * 1024, QLatin1Char('x'))))})
                             << "" << 1;
        row("a value nested to the bound") << listBody({nested(QStringLiteral("remark"), 125)}) << "" << 1;
        row("a value nested beyond the bound")
            << listBody({nested(QStringLiteral("remark"), 126)}) << deep << 0;
        // The key is not one the row reads, but the limit still applies: a member that is passed
        // over must be checked like the others.
        row("an unread member nested beyond the bound")
            << listBody({nested(QStringLiteral("other"), 126)}) << deep << 0;
        // This element sits in the list directly, below two levels instead of three, so 127 arrays
        // are enough to reach 129.
        row("an element nested beyond the bound")
            << listBody({QString::fromStdString(nestedJsonArrays(127))}) << deep << 0;
        row("a number beyond a double")
            << listBody({rowWith(1, QStringLiteral(R"("laborCost":1e400)"))}) << beyondDouble << 0;
        // 1e400 does not fit a double, and that fails the answer even inside a member no row uses.
        row("a number beyond a double, unread")
            << listBody({rowWith(1, QStringLiteral(R"("other":[-1e400])"))}) << beyondDouble << 0;
        // A good row comes first, so the failure has to discard what was already read.
        row("no id") << listBody({rowWith(1, QStringLiteral(R"("x":1)")),
                                  QStringLiteral(R"({"projectName":"a"})")})
                     << noId << 0;
        row("a blank id") << listBody({QStringLiteral(R"({"projectId":" "})")}) << noId << 0;
        row("a null id") << listBody({QStringLiteral(R"({"projectId":null})")}) << noId << 0;
        row("a row of another type") << listBody(
                                            {rowWith(1, QStringLiteral(R"("x":1)")), QStringLiteral("[1]")})
                                     << badRow << 0;
        row("a text row") << listBody({QStringLiteral(R"("p1")")}) << badRow << 0;
        // The 5 is a bad row, but the stray x, byte 39 counted from 1, is what gets reported. A
        // bad row found while parsing must therefore wait until the rest of the answer has proved
        // to be valid JSON.
        row("a bad row, then a syntax error")
            << QStringLiteral(R"({"code":200,"rows":[5,{"projectId":1} x],"total":2})")
            << "响应不是合法的 JSON: 第 39 个字节处格式错误" << 0;
        // The code is judged before the rows, so the server's message wins over the bad row.
        row("a failed code before bad rows")
            << QStringLiteral(R"({"code":500,"msg":"忙","rows":[5],"total":1})") << "忙" << 0;
        // The envelope is judged next: without a total the list as a whole is malformed, and the
        // bad row is not mentioned.
        row("bad rows and no total") << QStringLiteral(R"({"code":200,"rows":[5]})") << badList << 0;
        row("rows that are no list") << QStringLiteral(R"({"code":200,"rows":{"projectId":1},"total":1})")
                                     << badList << 0;
        // The last "rows" decides here too, although the first one was a good list.
        row("rows, then rows that are no list")
            << QStringLiteral(R"({"code":200,"rows":[{"projectId":1}],"total":1,"rows":"x"})") << badList
            << 0;
        // Only "rows" at the top level counts; the same key inside "data" must not be picked up by
        // the row reader.
        row("rows deeper down only") << QStringLiteral(
                                            R"({"code":200,"data":{"rows":[{"projectId":1}]},"total":1})")
                                     << badList << 0;
        row("an answer that is no object")
            << QStringLiteral(R"([{"projectId":1}])") << "响应不是 Map: List<dynamic>" << 0;
    }
}

// Serves one fixed answer to both ways of reading and compares the outcomes with the row's
// expectation and with each other.
void TestDesktopProjectListApi::streamedRowsReadAsTheTree()
{
    QFETCH(bool, av);
    QFETCH(QString, body);
    QFETCH(int, rows);
    ApiFixture fixture(LocalService::Protocol::Http);
    const std::string answer = body.toStdString();
    fixture.service.on("GET", av ? "/av/project/list" : "/erp/project/list",
                       [answer](const ServiceRequest &) { return ServiceReply::raw(answer); });
    // The av list reads through the area's adapter, its scope asked around the read.
    std::unique_ptr<AvProjectManagementRepositories> adapter;
    // Declared after the adapter and so destroyed before it, which matters for operations obtained
    // from the adapter.
    ApiOperations own;
    if (av) {
        // The sign-in has to come first: the adapter takes the fixture's current scope and accepts
        // only an AV session.
        QVERIFY(fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
        adapter = std::make_unique<AvProjectManagementRepositories>(
            AvProjectManagementRights::readOnly(), *fixture.scope(), *fixture.registry, fixture.client.get());
        own = adapter->projectOperations();
    } else {
        QVERIFY(fixture.signIn());
        own = ApiOperations::of(*fixture.client);
    }
    QVERIFY(ReadingRawGet::of(own.rawGet));
    ApiOperations adapted = own;
    // Calls the same GET with the same arguments, but ReadingRawGet::of no longer recognises it
    // inside a plain lambda. That is what sends the second API to the tree, and the four checks
    // below keep the comparison from running the same path twice.
    adapted.rawGet = [get = own.rawGet](QString path, QueryParameters query) {
        return get(std::move(path), std::move(query));
    };
    QVERIFY(!ReadingRawGet::of(adapted.rawGet));
    QVERIFY(DesktopProjectListApi(own).readsRowsAsParsed());
    QVERIFY(!DesktopProjectListApi(adapted).readsRowsAsParsed());

    const auto streamed = awaitOutcome(DesktopProjectListApi(own).list(DesktopProjectListQuery{}));
    const auto whole = awaitOutcome(DesktopProjectListApi(adapted).list(DesktopProjectListQuery{}));
    QVERIFY(streamed.done && whole.done);
    QTEST(failureMessage(streamed.error), "message");
    QCOMPARE(failureMessage(whole.error), failureMessage(streamed.error));
    // One request for each way of reading: neither falls back to asking again, even when the
    // answer is bad.
    QCOMPARE(fixture.service.requestCount("GET", av ? "/av/project/list" : "/erp/project/list"),
             std::size_t(2));
    // A failure must agree in its code as well as its text; a page must agree in total and in
    // every row.
    if (streamed.error) {
        QCOMPARE(bodyCodeOf(whole.error), bodyCodeOf(streamed.error));
    } else {
        QCOMPARE(streamed.value->rows.size(), rows);
        QCOMPARE(streamed.value->total, whole.value->total);
        QVERIFY(streamed.value->rows == whole.value->rows);
    }
}

APP_TEST_MAIN(TestDesktopProjectListApi)

void TestDesktopProjectListApi::sentParameters_data()
{
    // The row's query as sent, beside the wire the service reads.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("wire");
    using Query = DesktopProjectListQuery;
    // A default query already sorts, and filters that are not set leave no empty parameters
    // behind.
    QTest::newRow("empty: newest established first")
        << joinedQuery(Query().toQueryParameters())
        << "pageNum=1&pageSize=10&orderByColumn=establishDate&isAsc=descending";
    Query filled;
    filled.pageNum = 2;
    filled.pageSize = 50;
    filled.projectNo = QStringLiteral(" P-001 ");
    filled.projectName = QStringLiteral("一号楼");
    filled.clientName = QStringLiteral(" 甲公司");
    filled.projectStatus = QStringLiteral("1");
    filled.projectStatusScope = QStringLiteral("active");
    filled.approveStatus = QStringLiteral("approved");
    filled.invoiceStatus = QStringLiteral("part");
    filled.receiptStatus = QStringLiteral("none");
    QTest::newRow("filled, trimmed")
        << joinedQuery(filled.toQueryParameters())
        << "pageNum=2&pageSize=50&projectNo=P-001&projectName=一号楼&clientName=甲公司&projectStatus=1&"
           "projectStatusScope=active&approveStatus=approved&invoiceStatus=part&receiptStatus=none&"
           "orderByColumn=establishDate&isAsc=descending";
    // A blank filter or time is left out instead of being sent empty. Clearing both column and
    // direction removes the default sort as well.
    Query blanks;
    blanks.projectName = QStringLiteral("  ");
    blanks.receiptStatus = QStringLiteral(" ");
    blanks.beginTime = QStringLiteral(" ");
    blanks.orderByColumn = QString();
    blanks.isAsc = QStringLiteral(" ");
    QTest::newRow("blanks and no sort left out")
        << joinedQuery(blanks.toQueryParameters()) << "pageNum=1&pageSize=10";
    // Any moment in the year would do: 6 May 2026 widens to the first and last second of 2026.
    const Query ranged = Query::currentYear(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
    QTest::newRow("the year's range")
        << joinedQuery(ranged.toQueryParameters())
        << "pageNum=1&pageSize=10&params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59&"
           "orderByColumn=establishDate&isAsc=descending";
    // A new sort goes back to the first page: "filled" was on page 2, the sorted query sends
    // pageNum=1 and keeps the page size of 50 and the filters. The end time is trimmed and sent
    // without a begin time.
    Query sorted = filled.withOrderBy(QStringLiteral(" projectName "), QStringLiteral("ascending"));
    sorted.endTime = QStringLiteral(" 2026-06-30 23:59:59 ");
    QTest::newRow("sorted, end only")
        << joinedQuery(sorted.toQueryParameters())
        << "pageNum=1&pageSize=50&projectNo=P-001&projectName=一号楼&clientName=甲公司&projectStatus=1&"
           "projectStatusScope=active&approveStatus=approved&invoiceStatus=part&receiptStatus=none&"
           "params[endTime]=2026-06-30 23:59:59&orderByColumn=projectName&isAsc=ascending";
    // Column and direction are left out independently, so a direction can be sent alone.
    const Query directionOnly = Query().withOrderBy(QString(), QStringLiteral("ascending"));
    QTest::newRow("direction without column")
        << joinedQuery(directionOnly.toQueryParameters()) << "pageNum=1&pageSize=10&isAsc=ascending";
}

// The query was already turned into text while the rows were built, so only the comparison is left
// to do here.
void TestDesktopProjectListApi::sentParameters()
{
    QFETCH(QString, sent);
    QTEST(sent, "wire");
}
#include "test_desktop_project_list_api.moc"
