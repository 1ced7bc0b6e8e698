/*
 * Asks a local HTTP service for the projects an expense can be booked on and checks the request
 * that was sent, the records read from the reply and the errors raised. A small world installs the
 * routes, signs a client in and builds the API on that client. Each test then varies one thing:
 * the keyword, the shape of the reply's data or the service's failure message.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/expenses/expense_apply_api.h"

#include "service/fault.h"
#include "service/material_issue_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

const std::string projectPath = "/erp/selector/project/options";

// The seed mixes the forms a field can take: ids as numbers and as texts, a null, and fields left
// out. The third project is marked as not selectable, so the lists read below hold two projects
// and not three.
MaterialIssueRoutesSeed projectSeed()
{
    MaterialIssueRoutesSeed seed;
    // This id is larger than 2^53, above which a double no longer holds every whole number. It
    // must come back with its last digit intact, so the reader may not pass it through a double.
    seed.factory.projects = {{{"projectId", 1790000000000000001},
                              {"projectName", "华东展厅"},
                              {"projectNo", "XM-001"},
                              {"clientName", "华东建设"},
                              {"clientPrincipal", nullptr},
                              {"projectManagerId", 31},
                              {"projectManagerName", "王经理"}},
                             {{"projectId", "502"}, {"projectName", "西区仓库"}, {"projectNo", 502}},
                             {{"projectId", "503"}, {"projectName", "已结项展厅"}, {"selectable", "false"}}};
    return seed;
}

struct ExpenseApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;

    explicit ExpenseApiWorld(MaterialIssueRoutesSeed seed = projectSeed())
    {
        // The routes are in place before the sign-in, and the client is signed in before a test
        // can call the API.
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed), {{}, std::nullopt});
        fixture.signIn();
    }

    ExpenseApplyApi api() { return ExpenseApplyApi(ApiOperations::of(*fixture.client)); }
    // This looks at the newest request of the whole service, sign-in included, so it is meaningful
    // only right after an awaited API call.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

} // namespace

class TestExpenseApplyApi final : public QObject
{
    Q_OBJECT

private slots:
    void readsSelectableProjects();
    void keyword_data();
    void keyword();
    void dataShapes_data();
    void dataShapes();
    void failures_data();
    void failures();
};

// The records hold texts only: the number 502 becomes "502", and null or missing fields become
// empty.
void TestExpenseApplyApi::readsSelectableProjects()
{
    ExpenseApiWorld world;
    const auto projects = awaitOutcome(world.api().listProjectOptions());
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QCOMPARE(*projects.value,
             (QList<ExpenseProjectVo>{{QStringLiteral("1790000000000000001"), QStringLiteral("华东展厅"),
                                       QStringLiteral("XM-001"), QStringLiteral("华东建设"), QString(),
                                       QStringLiteral("31"), QStringLiteral("王经理")},
                                      {QStringLiteral("502"), QStringLiteral("西区仓库"),
                                       QStringLiteral("502"), QString(), QString(), QString(), QString()}}));
    QCOMPARE(world.lastTarget(),
             QStringLiteral("/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true"));
}

void TestExpenseApplyApi::keyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    const QString base =
        QStringLiteral("/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true");
    // Without a keyword the request has no projectName field, and a keyword made of blanks must
    // lead to the same target.
    QTest::newRow("none") << "" << base << 2;
    QTest::newRow("blanks only send no name") << " \t " << base << 2;
    // The blanks are cut off before the name is encoded. Each of the two characters takes three
    // UTF-8 bytes, which gives six percent groups, and only 西区仓库 matches.
    QTest::newRow("trimmed") << "  仓库 " << base + "&projectName=%E4%BB%93%E5%BA%93" << 1;
}

void TestExpenseApplyApi::keyword()
{
    QFETCH(QString, keyword);
    ExpenseApiWorld world;
    const auto projects = awaitOutcome(world.api().listProjectOptions(keyword));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QTEST(int(projects.value->size()), "count");
    QTEST(world.lastTarget(), "query");
}

// A count of -1 stands for no list at all, which keeps a refused reply apart from an empty list.
void TestExpenseApplyApi::dataShapes_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("failure");
    QTest::newRow("null data: no project") << "null" << 0 << "none";
    // Of the five elements the text, the number and the null are skipped without an error, which
    // leaves two projects.
    QTest::newRow("only the objects of a list")
        << R"([{"projectId":1},"x",7,null,{"projectId":2}])" << 2 << "none";
    // The reader does not look for rows inside an object, so this reply is an error although it
    // contains a project.
    QTest::newRow("an object is no list")
        << R"({"rows":[{"projectId":1}]})" << -1 << "other: 项目选项响应格式异常";
    QTest::newRow("a text is no list") << R"("1,2")" << -1 << "other: 项目选项响应格式异常";
}

void TestExpenseApplyApi::dataShapes()
{
    QFETCH(QString, data);
    MaterialIssueRoutesSeed seed = projectSeed();
    // The reply for this route is replaced by a successful envelope, so only the data inside it
    // differs between the cases.
    seed.replies["GET " + projectPath] = ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    ExpenseApiWorld world(std::move(seed));
    const auto projects = awaitOutcome(world.api().listProjectOptions());
    QVERIFY(projects.done);
    QTEST(failureOf(projects.error), "failure");
    QTEST(projects.value ? int(projects.value->size()) : -1, "count");
    // The error has two texts: the exact cause for failureOf, and a general message about
    // unreadable data for the user.
    if (projects.error) {
        QCOMPARE(AppError::messageOf(projects.error), QStringLiteral("数据解析失败，请稍后重试"));
    }
}

void TestExpenseApplyApi::failures_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    // An empty or blank message from the service is replaced by the API's own text; any other is
    // passed on.
    QTest::newRow("without a message") << ""
                                       << "api: 获取项目列表失败";
    QTest::newRow("blank message") << "  "
                                   << "api: 获取项目列表失败";
    QTest::newRow("the service's message") << "项目服务维护中"
                                           << "api: 项目服务维护中";
}

void TestExpenseApplyApi::failures()
{
    QFETCH(QString, message);
    ExpenseApiWorld world;
    // The code 503 travels in the reply's envelope, and the last check reads it back from the
    // error, so callers can still tell failures apart when the message is replaced.
    world.fixture.service.fault("GET", projectPath, Fault::envelopeCode(503, message.toStdString()));
    const auto projects = awaitOutcome(world.api().listProjectOptions());
    QVERIFY(projects.done);
    QTEST(failureOf(projects.error), "failure");
    QCOMPARE(bodyCodeOf(projects.error), std::optional<int>(503));
}

// The API and its local service need no window, so a GUI application is not created.
APP_TEST_GUILESS_MAIN(TestExpenseApplyApi)
#include "test_expense_apply_api.moc"
