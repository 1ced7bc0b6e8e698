/*
 * Runs the personal performance reads against a local service and compares what was sent, or what
 * came back, as one line of text. Most tests are a pair: a table of cases, and a body that runs
 * once for each of them. The send tests call the api directly and read the service's request log,
 * while the reply tests plant a raw body for one path and load through the world's repository.
 * Each run that talks to the service builds its own PersonalPerformanceWorld, so planted replies
 * and logged requests don't carry over.
 */
#include "core/errors.h"
#include "features/finance_reports/desktop_personal_performance_api.h"
#include "features/finance_reports/desktop_personal_performance_record.h"

#include "features/finance_reports/personal_performance_world.h"
#include "service/fault.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// The personal performance reads against the local service: the parameters every read carries (the
// signed-in user's id above all), the lenient page and its rows, the total and the project options,
// with each failure's text.
class TestDesktopPersonalPerformanceApi final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: the one ending in _data fills the table, then its partner
    // runs once per row. Renaming one without the other cuts the test off from its cases.
    void sendsTheUserAndItsFilters_data();
    void sendsTheUserAndItsFilters();
    void refusesWithoutAUserBeforeSending();
    void readsThePage_data();
    void readsThePage();
    void readsTheRows_data();
    void readsTheRows();
    void readsTheTotal_data();
    void readsTheTotal();
    void readsTheProjects_data();
    void readsTheProjects();
    void readsTheDay_data();
    void readsTheDay();
};

namespace {

// Gives the query part of the last logged request to exactly this path, still percent-encoded, so
// the tests check parameter order and encoding too.
QString lastTarget(const ApiFixture &fixture, const std::string &path)
{
    const std::vector<ServiceRequest> requests = fixture.service.requests();
    // Walks the log from its end, so the later entry wins when a path was asked more than once.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->path == path) {
            // With no '?' in the target, find gives npos, and npos + 1 wraps to 0, so the whole
            // target comes back instead of an exception.
            return QString::fromStdString(it->target.substr(it->target.find('?') + 1));
        }
    }
    // Matches no expected query, so a request that was never sent shows up as a readable mismatch.
    return QStringLiteral("<none>");
}

// Puts the failure's text and the code of the reply body in one string, such as "api: 查询超时 code
// 500". A failure that carries no body code reads as code 0.
QString outcomeText(const std::exception_ptr &error)
{
    return failureOf(error) + QStringLiteral(" code %1").arg(bodyCodeOf(error).value_or(0));
}

} // namespace

void TestDesktopPersonalPerformanceApi::sendsTheUserAndItsFilters_data()
{
    // The values streamed into each row must follow the order of these columns.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    // Both ends of 2026 as they appear on the wire: a blank becomes %20 and a colon %3A.
    const QString dates = "beginDate=2026-01-01%2000%3A00%3A00&endDate=2026-12-31%2023%3A59%3A59";
    // The empty project leaves projectId out altogether. The page number and size are the query's
    // own defaults, since the test doesn't set them.
    QTest::newRow("the year, unsorted") << "1"
                                        << ""
                                        << "2026-01-01 00:00:00"
                                        << ""
                                        << ""
                                        << "pageNum=1&pageSize=10&userId=1&" + dates;
    QTest::newRow("trimmed user and project, descending amount")
        << " 7 "
        << " 1001 "
        << "2026-01-01 00:00:00"
        << "bonusAmount"
        << "descending"
        << "pageNum=1&pageSize=10&userId=7&projectId=1001&" + dates + "&orderByColumn=bonusAmount&isAsc=desc";
    QTest::newRow("ascending") << "1"
                               << ""
                               << "2026-01-01 00:00:00"
                               << "bonusAmount"
                               << "ascending"
                               << "pageNum=1&pageSize=10&userId=1&" + dates +
                                      "&orderByColumn=bonusAmount&isAsc=asc";
    // Only the begin date is blanked by the test, so endDate stays. The column is a sortable one,
    // yet without a direction orderByColumn is left out along with isAsc.
    QTest::newRow("a blank begin is not sent, nor a direction without a word")
        << "1"
        << "  "
        << "  "
        << "bonusAmount"
        << ""
        << "pageNum=1&pageSize=10&userId=1&endDate=2026-12-31%2023%3A59%3A59";
    // The direction is valid here, but both sort parameters are dropped because of the column.
    QTest::newRow("another column never sorts")
        << "1"
        << ""
        << ""
        << "settlementDate"
        << "ascending"
        << "pageNum=1&pageSize=10&userId=1&endDate=2026-12-31%2023%3A59%3A59";
}

void TestDesktopPersonalPerformanceApi::sendsTheUserAndItsFilters()
{
    QFETCH(QString, user);
    QFETCH(QString, project);
    QFETCH(QString, begin);
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QString, sent);
    PersonalPerformanceWorld world;
    // A fixed clock keeps the expected dates independent of the day the test runs. The end date
    // comes from here alone; the begin date is overwritten below.
    DesktopPersonalPerformanceQuery query =
        DesktopPersonalPerformanceQuery::currentYear(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    query.projectId = project;
    query.beginDate = begin;
    query.orderByColumn = column;
    query.isAsc = direction;
    DesktopPersonalPerformanceApi api(ApiOperations::of(*world.fixture.client).rawGet);
    // Success is checked before the log is read, so a failed call isn't mistaken for a wrong
    // query.
    QVERIFY(awaitOutcome(api.list(query, user)).value);
    QCOMPARE(lastTarget(world.fixture, "/erp/finance/query/worker-performance/list"), sent);
    // The total is asked with the same parameters, page and sort included.
    QVERIFY(awaitOutcome(api.summary(query, user)).value);
    QCOMPARE(lastTarget(world.fixture, "/erp/finance/query/worker-performance/summary"), sent);
}

void TestDesktopPersonalPerformanceApi::refusesWithoutAUserBeforeSending()
{
    PersonalPerformanceWorld world;
    DesktopPersonalPerformanceApi api(ApiOperations::of(*world.fixture.client).rawGet);
    const DesktopPersonalPerformanceQuery query;
    // Covers a blank user here and a null one below. The failure is a "state" one, unlike the
    // "api" failures that replies lead to.
    QCOMPARE(failureOf(awaitOutcome(api.list(query, QStringLiteral("  "))).error),
             QStringLiteral("state: 当前登录用户身份尚未就绪"));
    QCOMPARE(failureOf(awaitOutcome(api.summary(query, QString())).error),
             QStringLiteral("state: 当前登录用户身份尚未就绪"));
    // The error alone wouldn't show that nothing was sent; the empty request lists do.
    QVERIFY(world.reads("performance/list").isEmpty() && world.reads("performance/summary").isEmpty());
}

void TestDesktopPersonalPerformanceApi::readsThePage_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");
    // A total of 0 is enough for an empty page even when the list is absent.
    QTest::newRow("no rows and a total of 0") << R"({"code":0,"total":0})"
                                              << "0 of 0";
    QTest::newRow("records with a text total")
        << R"({"code":"200","records":[{"id":7,"bonusAmount":"1"}],"total":"9"})"
        << "1 of 9";
    QTest::newRow("data's items and count")
        << R"({"code":200,"data":{"items":[{"id":1,"bonusAmount":2}],"count":4}})"
        << "1 of 4";
    // A bare list brings no total, so its own length, 2, is used.
    QTest::newRow("data as a list")
        << R"({"code":200,"data":[{"id":1,"bonusAmount":2},{"id":2,"bonusAmount":3}]})"
        << "2 of 2";
    // Rows beside a code don't get their total from their length, unlike a list placed directly in
    // data.
    QTest::newRow("neither a list nor a total") << R"({"code":200,"rows":[{"id":1,"bonusAmount":2}]})"
                                                << "api: 个人绩效列表响应格式异常 code 200";
    QTest::newRow("a row that is no object") << R"({"code":200,"rows":[5],"total":1})"
                                             << "api: 个人绩效列表行格式异常 code 200";
    QTest::newRow("a refusal with its message") << R"({"code":500,"msg":"  查询超时  "})"
                                                << "api: 查询超时 code 500";
    // The rows and total are well formed, but a missing code counts as a failure and reads as -1.
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "api: 获取个人绩效列表失败 code -1";
}

void TestDesktopPersonalPerformanceApi::readsThePage()
{
    QFETCH(QString, body);
    PersonalPerformanceWorld world;
    world.fixture.service.fault("GET", "/erp/finance/query/worker-performance/list",
                                Fault::reply(ServiceReply::raw(body.toStdString())));
    const auto page = awaitOutcome(world.repository()->loadPage({}, QStringLiteral("1")));
    QVERIFY(page.done);
    // QTEST compares with the named column of the current row, so "result" needs no QFETCH.
    QTEST(page.value ? QStringLiteral("%1 of %2").arg(page.value->rows.size()).arg(page.value->total)
                     : outcomeText(page.error),
          "result");
}

void TestDesktopPersonalPerformanceApi::readsTheRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("read");
    // The expected text holds six fields split by '|': item id, project, client, client principal,
    // amount and payment application id. Here the middle three are absent and read as empty.
    QTest::newRow("the id of id, numbers as text") << R"({"id":7,"bonusAmount":1200.5,"paymentApplyId":88})"
                                                   << "7||||1200.5|88";
    // The null project snapshot gives way to projectName, while the empty client snapshot wins
    // over clientName. The amount is trimmed but stays text, so 3.50 keeps its last zero.
    QTest::newRow("a null snapshot falls back, an empty one does not")
        << R"({"bonusItemId":" 9 ","projectNameSnapshot":null,"projectName":"立项","clientNameSnapshot":"","clientName":"客户","bonusAmount":" 3.50 "})"
        << "9|立项|||3.50|";
    QTest::newRow("no identity") << R"({"bonusAmount":"1"})"
                                 << "api: 个人绩效列表行缺少 bonusItemId code 200";
    QTest::newRow("no amount") << R"({"bonusItemId":"1"})"
                               << "api: 个人绩效字段 bonusAmount 格式异常 code 200";
    // Written like a number, but far beyond the range of a double.
    QTest::newRow("an amount that is no number") << R"({"bonusItemId":"1","bonusAmount":"1e99999"})"
                                                 << "api: 个人绩效字段 bonusAmount 格式异常 code 200";
}

void TestDesktopPersonalPerformanceApi::readsTheRows()
{
    QFETCH(QString, row);
    PersonalPerformanceWorld world;
    // The envelope around the row is valid, so a failure can only come from the row itself.
    world.fixture.service.fault(
        "GET", "/erp/finance/query/worker-performance/list",
        Fault::reply(ServiceReply::raw(R"({"code":200,"total":1,"rows":[)" + row.toStdString() + "]}")));
    const auto page = awaitOutcome(world.repository()->loadPage({}, QStringLiteral("1")));
    QVERIFY(page.done);
    QString read;
    if (page.value) {
        // constFirst needs a non-empty list; the planted reply holds exactly one row.
        const DesktopPersonalPerformanceRow &first = page.value->rows.constFirst();
        read = QStringList{first.bonusItemId,     first.projectName, first.clientName,
                           first.clientPrincipal, first.bonusAmount, first.paymentApplyId}
                   .join('|');
    } else {
        read = outcomeText(page.error);
    }
    QTEST(read, "read");
}

void TestDesktopPersonalPerformanceApi::readsTheTotal_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("total");
    // The total stays text as well: 12.50 keeps its zero, and the JSON number 7 becomes "7".
    QTest::newRow("a text, trimmed") << R"({"code":200,"data":{"totalAmount":" 12.50 "}})"
                                     << "12.50";
    QTest::newRow("a number") << R"({"code":200,"data":{"totalAmount":7}})"
                              << "7";
    QTest::newRow("no number") << R"({"code":200,"data":{"totalAmount":"待定"}})"
                               << "api: 个人绩效字段 totalAmount 格式异常 code 200";
    QTest::newRow("data no object") << R"({"code":200,"data":[1]})"
                                    << "api: 个人绩效汇总响应格式异常 code 200";
    // A blank message counts as none, so the fixed text takes its place while the code 503 is
    // kept.
    QTest::newRow("a refusal without a message") << R"({"code":503,"msg":"  "})"
                                                 << "api: 获取个人绩效汇总失败 code 503";
}

void TestDesktopPersonalPerformanceApi::readsTheTotal()
{
    QFETCH(QString, body);
    PersonalPerformanceWorld world;
    world.fixture.service.fault("GET", "/erp/finance/query/worker-performance/summary",
                                Fault::reply(ServiceReply::raw(body.toStdString())));
    const auto total = awaitOutcome(world.repository()->loadSummary({}, QStringLiteral("1")));
    QVERIFY(total.done);
    QTEST(total.value ? total.value->totalAmount : outcomeText(total.error), "total");
}

void TestDesktopPersonalPerformanceApi::readsTheProjects_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("projects");
    // The empty body plants no reply, so the service's own options are read. Project 1003 has no
    // name and is still listed, unlike an option without an id.
    QTest::newRow("the service's, by either key")
        << ""
        << "1001=滨江花园二期主体工程;1002=临港物流仓库钢结构;1003=";
    QTest::newRow("data's rows, the name of name")
        << R"({"code":200,"data":{"rows":[{"id":" 5 ","name":"五"}]}})"
        << "5=五";
    QTest::newRow("no list") << R"({"code":200,"data":{"total":1}})"
                             << "api: 个人绩效项目选项响应格式异常 code 200";
    QTest::newRow("an option that is no object") << R"({"code":200,"data":["1"]})"
                                                 << "api: 个人绩效项目选项格式异常 code 200";
    QTest::newRow("an option without an id") << R"({"code":200,"data":[{"projectName":"无"}]})"
                                             << "api: 个人绩效项目选项缺少 projectId code 200";
    QTest::newRow("a refusal") << R"({"code":500})"
                               << "api: 获取个人绩效项目选项失败 code 500";
}

void TestDesktopPersonalPerformanceApi::readsTheProjects()
{
    QFETCH(QString, body);
    PersonalPerformanceWorld world;
    // Planting the empty body would replace the service's own answer, which the first case needs.
    if (!body.isEmpty()) {
        world.fixture.service.fault("GET", "/erp/selector/project/options",
                                    Fault::reply(ServiceReply::raw(body.toStdString())));
    }
    const auto projects = awaitOutcome(world.repository()->loadProjects());
    QVERIFY(projects.done);
    QString read;
    if (projects.value) {
        QStringList parts;
        for (const DesktopPersonalPerformanceProject &project : *projects.value) {
            parts.append(project.projectId + '=' + project.projectName);
        }
        read = parts.join(';');
        // No user is sent, and one request holds up to 1000 options.
        QCOMPARE(lastTarget(world.fixture, "/erp/selector/project/options"),
                 QStringLiteral("pageNum=1&pageSize=1000"));
    } else {
        read = outcomeText(projects.error);
    }
    QTEST(read, "projects");
}

void TestDesktopPersonalPerformanceApi::readsTheDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::newRow("a day") << " 2026-03-31 "
                           << "2026-03-31";
    QTest::newRow("with a time after T") << "2026-03-31T08:00:00"
                                         << "2026-03-31";
    QTest::newRow("with a time after a blank") << "2026-03-31 08:00"
                                               << "2026-03-31";
    // The shape is right but February 2026 has 28 days, so the calendar is checked and not just
    // the pattern.
    QTest::newRow("no such day") << "2026-02-30"
                                 << "-";
    QTest::newRow("not a date") << "上月底"
                                << "-";
}

void TestDesktopPersonalPerformanceApi::readsTheDay()
{
    QFETCH(QString, text);
    // Needs no service: the function returns an optional, and "-" stands for no day.
    QTEST(desktopPersonalPerformanceDay(text).value_or(QStringLiteral("-")), "day");
}

// The class is declared in a .cpp with Q_OBJECT, so its generated moc code has to be included
// after it, under a name that follows this source file's.
APP_TEST_MAIN(TestDesktopPersonalPerformanceApi)
#include "test_desktop_personal_performance_api.moc"
