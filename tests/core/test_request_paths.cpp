/*
 * Checks that the API client refuses a request path holding a "." or ".." segment, plain or
 * percent-encoded, before anything goes out, and that dots elsewhere still pass. The tests sign in
 * on an ApiFixture, await a client call, then read the fixture's service for how many requests
 * arrived. A refusal therefore shows twice, as an argument failure on the awaited outcome and as a
 * request count of zero.
 */
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"

#include "support/api_fixture.h"
#include "support/api_log_capture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The message as failureOf gives it, with the "argument: " prefix; failureListText puts "Invalid
// argument(s): " before the same words.
const QString refusedText = QStringLiteral("argument: 请求路径不能含有 \".\" 或 \"..\" 段");

// Sends the path by the operation named; the failure, none when it went through.
std::exception_ptr sendBy(ApiClient &client, const QString &operation, const QString &path)
{
    if (operation == QLatin1String("get")) {
        return awaitOutcome(client.get(path)).error;
    }
    if (operation == QLatin1String("post")) {
        return awaitOutcome(client.post(path, Json{{"name", "a"}})).error;
    }
    if (operation == QLatin1String("putRawMap")) {
        return awaitOutcome(client.putRawMap(path, Json{{"name", "a"}})).error;
    }
    // Any name not matched above ends up here, so a misspelt operation in a data row would test a
    // delete.
    return awaitOutcome(client.del(path)).error;
}

} // namespace

class TestRequestPaths final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its data by name: the _data slot fills the rows, then the slot
    // runs once per row. Rename both together.
    void dotSegmentsSendNothing_data();
    void dotSegmentsSendNothing();
    void dotsInsideNamesAreSent_data();
    void dotsInsideNamesAreSent();
    void avCheckSeesTheResolvedRoute();
};

void TestRequestPaths::dotSegmentsSendNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    // Three ups cancel erp, project and 1, so this path would resolve to /system/user/1.
    QTest::newRow("climbing id") << "get"
                                 << "/erp/project/1/../../../system/user/1";
    QTest::newRow("here") << "get"
                          << "/erp/./project/list";
    QTest::newRow("trailing up") << "get"
                                 << "/erp/project/list/..";
    // %2e is an encoded dot, in either letter case, so the segment has to be judged by its decoded
    // form.
    QTest::newRow("encoded up") << "get"
                                << "/erp/project/%2e%2e/system/user/1";
    QTest::newRow("mixed case") << "get"
                                << "/erp/project/%2E%2e/system/user/1";
    QTest::newRow("half encoded") << "get"
                                  << "/erp/project/.%2E/system/user/1";
    QTest::newRow("encoded here") << "get"
                                  << "/erp/%2E/project/list";
    // The ".." stands before the "?", so it is a path segment; a ".." inside the query is allowed,
    // as the sent rows show.
    QTest::newRow("with a query") << "get"
                                  << "/erp/project/../list?pageNum=1";
    QTest::newRow("post") << "post"
                          << "/erp/project/1/../../../system/user";
    QTest::newRow("raw write") << "putRawMap"
                               << "/av/project/../../system/user";
    QTest::newRow("delete") << "del"
                            << "/erp/project/%2e%2e/%2e%2e/system/user/1";
}

void TestRequestPaths::dotSegmentsSendNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    // Capturing starts ahead of the sign-in, so the empty log checked below covers both steps.
    ApiLogCapture log;
    ApiFixture f;
    QVERIFY(f.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    const std::exception_ptr failure = sendBy(*f.client, operation, path);
    log.stop();
    QCOMPARE(failureOf(failure), refusedText);
    // Neither sent nor logged as sent; a list shows the argument failure and no library text.
    QCOMPARE(f.service.requestCount(), std::size_t(0));
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(failureListText(failure),
             QStringLiteral("Invalid argument(s): 请求路径不能含有 \".\" 或 \"..\" 段"));
}

void TestRequestPaths::dotsInsideNamesAreSent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::newRow("file name") << "/erp/file/a.b" << QStringLiteral("/erp/file/a.b");
    QTest::newRow("hidden name") << "/erp/file/.hidden" << QStringLiteral("/erp/file/.hidden");
    QTest::newRow("three dots") << "/erp/file/..." << QStringLiteral("/erp/file/...");
    // Decoded, this is a three-dot name and not an up segment; the service receives it with the
    // dots plain.
    QTest::newRow("encoded three dots") << "/erp/file/%2e%2e%2e" << QStringLiteral("/erp/file/...");
    // %25 is an encoded percent sign, so one decoding gives the text %2e%2e, which is no dot
    // segment. Decoding twice would refuse it wrongly.
    QTest::newRow("encoded percent") << "/erp/file/%252e%252e" << QStringLiteral("/erp/file/%252e%252e");
    QTest::newRow("dots in the query")
        << "/erp/file/list?name=.." << QStringLiteral("/erp/file/list?name=..");
    // Encoding turns the slash of "../x" into %2F, which leaves the single segment "..%2Fx"
    // instead of an up segment followed by x.
    QTest::newRow("encoded id") << "/erp/file/" + encodePathSegment(QStringLiteral("../x"))
                                << QStringLiteral("/erp/file/..%2Fx");
}

void TestRequestPaths::dotsInsideNamesAreSent()
{
    QFETCH(QString, path);
    QFETCH(QString, target);
    ApiFixture f;
    QVERIFY(f.signIn());
    const auto sent = awaitOutcome(f.client->get(path));
    QVERIFY(sent.done);
    // No reply is scripted for these paths, so only the refusal is ruled out here, not other
    // failures.
    QVERIFY(failureOf(sent.error) != refusedText);
    QCOMPARE(f.service.requestCount(), std::size_t(1));
    QCOMPARE(QString::fromStdString(f.service.requests().back().target), target);
}

void TestRequestPaths::avCheckSeesTheResolvedRoute()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    // With a reply ready for the resolved route, a path that slipped through would be answered and
    // counted.
    f.service.on("GET", "/av/project/list", [](const ServiceRequest &) -> ServiceReply {
        return Json{{"code", 200}};
    });
    // Written as a factory route, it would resolve to an av one outside an av scope.
    const auto outcome = awaitOutcome(f.client->get(QStringLiteral("/erp/../av/project/list")));
    QCOMPARE(failureOf(outcome.error), refusedText);
    QCOMPARE(f.service.requestCount(), std::size_t(0));
    // The route itself still answers in an av scope.
    QVERIFY(f.signIn(QStringLiteral("a"), ManagementBusinessDomain::av));
    QVERIFY(!awaitOutcome(f.client->get(QStringLiteral("/av/project/list"))).error);
    QCOMPARE(f.service.requestCount("GET", "/av/project/list"), std::size_t(1));
}

APP_TEST_GUILESS_MAIN(TestRequestPaths)
#include "test_request_paths.moc"
