/*
 * Exercises the API log from three sides: which keys get their values masked, what reaches the log
 * text when real requests run through the fixture, and which build settings let lines be written.
 * The key table and the nesting test call ApiLog directly, while the request test signs in against
 * a fake service, sends marked values and searches the captured text for them. The last tests
 * check the environment and flag rule on its own, then against the settings compiled into this
 * binary.
 */
#include "core/config/build_environment.h"
#include "core/net/api_log.h"

#include "support/api_fixture.h"
#include "support/api_log_capture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// An array holding an array, and so on, `depth` levels deep; built without recursion.
Json nestedArrays(int depth)
{
    // The result has `depth` arrays with one object inside the last, so nestedArrays(127) is 128
    // containers deep. The pointer stays valid because no array is pushed to again once the walk
    // has moved into its child.
    Json root = Json::array();
    Json *innermost = &root;
    for (int level = 1; level < depth; ++level) {
        innermost->push_back(Json::array());
        innermost = &innermost->back();
    }
    innermost->push_back(Json{{"password", "hunter2"}});
    return root;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each `_data` slot with its
// test by name, so the two must be renamed together.
class TestApiLog final : public QObject
{
    Q_OBJECT

private slots:
    void redactedKeys_data();
    void redactedKeys();
    void familiesStayOutOfEveryLine();
    void deepValuesAreWalkedWithoutRecursion();
    void buildDecidesTheLog_data();
    void buildDecidesTheLog();
    void defaultBuildWritesNothing();
};

void TestApiLog::redactedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("redacted");
    QTest::newRow("named") << "Code" << true;
    QTest::newRow("contact phone") << "contactPhone" << true;
    QTest::newRow("mobile") << "supplierMobile" << true;
    QTest::newRow("identity card") << "idCardNumber" << true;
    QTest::newRow("identity card in words") << "id_card_no" << true;
    QTest::newRow("preview token") << "previewToken" << true;
    QTest::newRow("token header") << "X-Auth-Token" << true;
    QTest::newRow("password") << "PASSWORD_CONFIRM" << true;
    QTest::newRow("secret") << "clientSecret" << true;
    QTest::newRow("bank account") << "supplierBankAccountNo" << true;
    QTest::newRow("bank account in words") << "bank_account" << true;
    QTest::newRow("bank card") << "bankCard" << true;
    QTest::newRow("e-mail") << "userEmail" << true;
    // The rows from here on guard against masking too much: "bankName" and "accountName" each hold
    // half of "bank account" and must still stay readable.
    QTest::newRow("client id") << "clientid" << false;
    QTest::newRow("name") << "supplierName" << false;
    QTest::newRow("bank name") << "bankName" << false;
    QTest::newRow("account name") << "accountName" << false;
    QTest::newRow("project id") << "projectId" << false;
}

void TestApiLog::redactedKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, redacted);
    QCOMPARE(ApiLog::isRedactedKey(key), redacted);
}

void TestApiLog::familiesStayOutOfEveryLine()
{
    // Capture starts before the fixture exists, so lines from signing in are searched too.
    ApiLogCapture log;
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("POST", "/erp/supplier", [](const ServiceRequest &) -> ServiceReply {
        return Json::parse(R"({"code":200,"msg":"ok","data":{"supplierName":"甲",
            "previewToken":"tok-reply-1","contacts":[{"mobile":"13599998888"}]}})");
    });
    f.service.on("GET", "/erp/user/profile", [](const ServiceRequest &) -> ServiceReply {
        return Json::parse(R"({"code":200,"data":{"email":"a@corvane.test"}})");
    });
    const Json body = Json::parse(R"({"supplierName":"甲","contacts":[{"contactPhone":"13711112222",
        "bankAccount":"6222000011112222","bank_card_no":"6222000033334444"}],"secret":"s3"})");
    QVERIFY(!awaitOutcome(f.client->post(QStringLiteral("/erp/supplier"), body)).error);
    // Covers the places other than a JSON body where a value can travel: the query string in the
    // path and the two key-value maps.
    QVERIFY(
        !awaitOutcome(f.client->getRawMap(QStringLiteral("/erp/user/profile?phoneNo=13800001111"),
                                          {{QStringLiteral("X-Preview-Token"), QStringLiteral("tok-h-2")}},
                                          {{QStringLiteral("userEmail"), QStringLiteral("b@corvane.test")}}))
             .error);
    log.stop();
    const QString all = log.text();
    // The closing quote in "s3\"" ties the search to the end of a quoted value, since two bare
    // characters could turn up by chance. Each value is also passed as the failure message, which
    // names the one that leaked.
    for (const char *secret : {"13711112222", "6222000011112222", "6222000033334444", "s3\"", "tok-reply-1",
                               "13599998888", "a@corvane.test", "13800001111", "tok-h-2", "b@corvane.test"}) {
        QVERIFY2(!all.contains(QString::fromUtf8(secret)), secret);
    }
    // What is not personal stays readable, and the lines were written at all.
    QVERIFY(all.contains(QStringLiteral("\"supplierName\": \"甲\"")));
    QVERIFY(all.contains(QStringLiteral("\"contactPhone\": \"<redacted>\"")));
    QVERIFY(all.contains(ApiFixture::clientId()));
}

void TestApiLog::deepValuesAreWalkedWithoutRecursion()
{
    // Far deeper than any thread's stack would take in a recursive walk.
    const QString deep = ApiLog::redactJsonForLog(nestedArrays(200000));
    QVERIFY(deep.contains(QStringLiteral("\"<nested too deep>\"")));
    QVERIFY(!deep.contains(QStringLiteral("hunter2")));
    // The marker replaces everything below level 128: 128 opening brackets are printed, and the
    // 129th array becomes the marker text.
    QCOMPARE(deep.count(QLatin1Char('[')), 128);

    // The other side of the limit: 127 arrays plus the object make exactly 128 levels, so the
    // password key is still reached and masked by name, not cut off.
    const QString shallow = ApiLog::redactJsonForLog(nestedArrays(127));
    QVERIFY(!shallow.contains(QStringLiteral("nested too deep")));
    QVERIFY(shallow.contains(QStringLiteral("\"password\": \"<redacted>\"")));
    QVERIFY(!shallow.contains(QStringLiteral("hunter2")));
}

void TestApiLog::buildDecidesTheLog_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("requestLog");
    QTest::addColumn<bool>("writes");
    // Writing needs both a request for the log and an environment other than prod; asking in prod
    // changes nothing.
    QTest::newRow("prod asked") << "prod" << true << false;
    QTest::newRow("prod") << "prod" << false << false;
    QTest::newRow("test asked") << "test" << true << true;
    QTest::newRow("dev asked") << "dev" << true << true;
    QTest::newRow("test not asked") << "test" << false << false;
}

void TestApiLog::buildDecidesTheLog()
{
    QFETCH(QString, environment);
    QFETCH(bool, requestLog);
    QFETCH(bool, writes);
    BuildSettings settings;
    // The result is dereferenced unchecked, so every row must use a name that appEnvFromName
    // recognises.
    settings.environment = *appEnvFromName(environment);
    settings.requestLog = requestLog;
    QCOMPARE(settings.writesRequestLog(), writes);
}

void TestApiLog::defaultBuildWritesNothing()
{
    const BuildSettings &compiled = BuildSettings::compiled();
    QCOMPARE(ApiLog::enabled(), compiled.writesRequestLog());
    QStringList lines;
    ApiLog::setSink([&lines](const QString &line) { lines << line; });
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("POST", "/p", [](const ServiceRequest &) -> ServiceReply { return Json{{"code", 200}}; });
    QVERIFY(!awaitOutcome(f.client->post(QStringLiteral("/p"), Json{{"name", "a"}})).error);
    ApiLog::setSink(nullptr);
    // Holds in either kind of build: a build that writes must have produced at least one line from
    // the sign-in and the post, and any other must have produced none.
    QCOMPARE(lines.isEmpty(), !compiled.writesRequestLog());
    // The tests' own build is a production one with the defaults, whatever its build type.
    if (compiled.environment == AppEnv::prod) {
        QVERIFY(lines.isEmpty());
    }
}

APP_TEST_GUILESS_MAIN(TestApiLog)
#include "test_api_log.moc"
