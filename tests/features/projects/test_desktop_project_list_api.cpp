#include "core/errors.h"
#include "features/projects/desktop_project_list_repository.h"
#include "project_test_doubles.h"

#include "service/project_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

QCoro::Task<ApiResponse> dictionaryReply(Json body)
{
    co_return ApiResponse::fromJson(body);
}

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

} // namespace

class TestDesktopProjectListApi final : public QObject
{
    Q_OBJECT

private slots:
    void listFailures_data();
    void listFailures();
    void listReadsRowsInOrder();
    void detailChecksTheProject();
    void removeManySendsDistinctIds();
    void removeRefusesBadIds_data();
    void removeRefusesBadIds();
    void dictionaryLabels();
    void overTheLocalService();
};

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
    QTest::newRow("server msg") << R"({"code":"401","msg":" 未登录 "})"
                                << "未登录" << 401;
    QTest::newRow("rows not a list") << R"({"code":0,"rows":{},"total":1})"
                                     << "项目列表响应格式异常" << 0;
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
    QCOMPARE(page.value->total, 30);
    QCOMPARE(page.value->rows.size(), 2);
    QCOMPARE(page.value->rows[0].projectId, QStringLiteral("2"));
    // A floating-point amount keeps its ".0".
    QVERIFY(page.value->rows[0].laborCost.endsWith(QStringLiteral(".0")));
    QCOMPARE(fake->gets[1].path, QStringLiteral("/erp/project/list"));
    QCOMPARE(fake->gets[1].query.first(), (QPair<QString, QString>{"pageNum", "3"}));
}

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
    QCOMPARE(fake->gets.size(), 3);
}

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
    if (ids.size() == 1) {
        const auto one = awaitOutcome(api.remove(ids.front()));
        QCOMPARE(failureMessage(one.error), QStringLiteral("项目身份无效"));
        QCOMPARE(argumentOf(one.error), QStringLiteral("projectIds"));
    }
    QVERIFY(fake->deletes.isEmpty());
}

void TestDesktopProjectListApi::dictionaryLabels()
{
    const Json body = JsonText::parse(
        R"({"code":200,"data":[{"dictValue":" issued ","dictLabel":" 已开票 "},{"dictValue":" ","dictLabel":"空"},{"dictValue":"x","dictLabel":""},{"dictValue":"unissued","dictLabel":"未开"},{"dictValue":"issued","dictLabel":"已开"}]})");
    QString requested;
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

void TestDesktopProjectListApi::overTheLocalService()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    ProjectRoutesSeed seed;
    seed.projects = generateProjects(23, false, 1);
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
    QCOMPARE(page.value->rows.size(), 3);
    const auto sent = fixture.service.requests("GET", "/erp/project/list").back();
    QCOMPARE(sent.queryValue("isAsc"), std::optional<std::string>("ascending"));
    // A floating-point amount keeps its ".0".
    QVERIFY(page.value->rows[0].laborCost.endsWith(QStringLiteral(".0")));

    const auto detail = awaitOutcome(api.detail(QStringLiteral("a/b")));
    QVERIFY2(detail.value, qPrintable(failureMessage(detail.error)));
    QCOMPARE(fixture.service.requests().back().target, std::string("/erp/project/a%2Fb"));

    const auto removed =
        awaitOutcome(api.removeMany({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2")}));
    QVERIFY(removed.done && !removed.error);
    QCOMPARE(fixture.service.requests("DELETE", "/erp/project/2,3").size(), std::size_t(1));
    QCOMPARE(routes->count(false), std::size_t(21));
}

APP_TEST_MAIN(TestDesktopProjectListApi)
#include "test_desktop_project_list_api.moc"
