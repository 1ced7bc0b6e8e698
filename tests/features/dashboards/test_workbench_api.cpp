/*
 * Reads the workbench summary from a local HTTP service and checks which reply bodies are
 * accepted. summaryBodies seeds one raw reply for each data row, signs in, calls the API and
 * judges the outcome as a count, a format error or a service failure. repositoryReadsTheRoute
 * works one layer higher: it seeds counts, inspects the recorded request and then changes the seed
 * while the service runs. In both tests the routes are installed before signing in.
 */
#include "core/errors.h"
#include "features/dashboards/workbench_api.h"
#include "features/dashboards/workbench_repository.h"
#include "features/dashboards/workbench_summary_vo.h"

#include "service/calendar_routes.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

const std::string workbenchPath = "/mobile/workbench";

// An exception_ptr cannot be inspected in place, so the error is rethrown and sorted by its
// handler. The catch-all keeps other exceptions from leaving the helper.
bool isFormatError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

class TestWorkbenchApi final : public QObject
{
    Q_OBJECT

private slots:
    void summaryBodies_data();
    void summaryBodies();
    void repositoryReadsTheRoute();
};

void TestWorkbenchApi::summaryBodies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<qint64>("todoCount");
    // "format", or the ApiException's message.
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    // Absent data, null data and an empty object are not errors: they all read as a count of zero.
    QTest::newRow("data absent") << R"({"code":200,"msg":"ok"})" << qint64(0) << "" << 0;
    QTest::newRow("data null") << R"({"code":200,"data":null})" << qint64(0) << "" << 0;
    QTest::newRow("empty object") << R"({"code":200,"data":{}})" << qint64(0) << "" << 0;
    QTest::newRow("all three") << R"({"code":200,"data":{"todoCount":3,"finishCount":12,"copyCount":1}})"
                               << qint64(3) << "" << 0;
    QTest::newRow("todo null, others absent")
        << R"({"code":200,"data":{"todoCount":null}})" << qint64(0) << "" << 0;
    // A number in quotes is refused and not converted.
    QTest::newRow("todo a text") << R"({"code":200,"data":{"todoCount":"3"}})" << qint64(0) << "format" << 0;
    // The value is whole, but it is written as a fraction, and that form is refused too.
    QTest::newRow("todo 3.0") << R"({"code":200,"data":{"todoCount":3.0}})" << qint64(0) << "format" << 0;
    QTest::newRow("finish a text") << R"({"code":200,"data":{"todoCount":3,"finishCount":"12"}})" << qint64(0)
                                   << "format" << 0;
    QTest::newRow("copy a fraction") << R"({"code":200,"data":{"todoCount":3,"copyCount":1.5}})" << qint64(0)
                                     << "format" << 0;
    QTest::newRow("data a list") << R"({"code":200,"data":[3]})" << qint64(0) << "format" << 0;
    // A message of blanks counts as missing, so the default text takes its place; the next row
    // keeps the service's own message.
    QTest::newRow("failure without message")
        << R"({"code":500,"msg":"  "})" << qint64(0) << "获取工作台摘要失败" << 500;
    QTest::newRow("failure with message")
        << R"({"code":500,"msg":"工作台暂不可用"})" << qint64(0) << "工作台暂不可用" << 500;
}

void TestWorkbenchApi::summaryBodies()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    ApiFixture fixture(LocalService::Protocol::Http);
    CalendarSeed seed;
    // Replies are keyed by method and path, here "GET /mobile/workbench".
    seed.replies["GET " + workbenchPath] = ServiceBody::parse(reply.toStdString());
    installCalendarRoutes(fixture.service, seed);
    QVERIFY(fixture.signIn());

    const auto outcome =
        awaitOutcome(WorkbenchApi::of(*fixture.client, fixture.scope()).getWorkbenchSummary());
    QVERIFY(outcome.done);
    // An empty error column stands for success, "format" for a body of the wrong shape, and other
    // text for the expected failure message.
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QTEST(outcome.value->todoCount, "todoCount");
    } else if (error == QLatin1String("format")) {
        QVERIFY2(isFormatError(outcome.error), qPrintable(failureMessage(outcome.error)));
    } else {
        QCOMPARE(failureMessage(outcome.error), error);
        QTEST(*bodyCodeOf(outcome.error), "code");
    }
}

void TestWorkbenchApi::repositoryReadsTheRoute()
{
    ApiFixture fixture(LocalService::Protocol::Http);
    CalendarSeed seed;
    seed.workbench = {{"todoCount", 7}, {"finishCount", 20}, {"copyCount", 2}};
    // The returned handle is kept because the seed is changed through it later, while the service
    // is running.
    auto routes = installCalendarRoutes(fixture.service, seed);
    QVERIFY(fixture.signIn());
    const WorkbenchRepository repository(WorkbenchApi::of(*fixture.client, fixture.scope()));

    const auto outcome = awaitOutcome(repository.getWorkbenchSummary());
    QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->todoCount, qint64(7));
    const auto requests = fixture.service.requests("GET", workbenchPath);
    // One repository call must make exactly one request, without query parameters.
    QCOMPARE(requests.size(), std::size_t(1));
    QVERIFY(requests.front().query.empty());

    // With the summary gone the next read gives zero and not the earlier 7, so the repository has
    // asked the service again.
    routes->change([](CalendarSeed &s) { s.workbench = nullptr; });
    QCOMPARE(awaitOutcome(repository.getWorkbenchSummary()).value, std::optional(WorkbenchSummaryVo{0}));
}

APP_TEST_GUILESS_MAIN(TestWorkbenchApi)
#include "test_workbench_api.moc"
