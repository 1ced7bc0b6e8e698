/*
 * Checks the pinning of the process environment and the API and monitoring addresses derived from
 * the build settings. goodSettings() gives a valid set; tests alter a field or the pinned
 * environment and expect either silence or a StateError with an exact text. The environment is
 * process-wide state behind AppEnvHelper, so it is cleared around each test, and a test that needs
 * another one pins it first.
 */
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

BuildSettings goodSettings()
{
    BuildSettings s;
    s.environment = AppEnv::prod;
    s.prodApiHost = QStringLiteral("api.example.test");
    s.testApiHost = QStringLiteral("test-api.example.test");
    s.releaseId = QStringLiteral("desktop-1.0.0+1-028e1de");
    return s;
}

// Turns the outcome into text for table rows: an empty string means the settings passed. Only
// StateError is caught, so an exception of another type still fails the test.
QString validationFailure(const BuildSettings &settings)
{
    try {
        EnvConfig::validateFor(settings);
    } catch (const StateError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestBuildEnvironment final : public QObject
{
    Q_OBJECT

private slots:
    // Clearing on both sides keeps a pin left by one test or data row from deciding the next,
    // since ensureCurrent() refuses a process pinned to something else.
    void init() { AppEnvHelper::setProcessEnvironmentForTesting(std::nullopt); }
    void cleanup() { AppEnvHelper::setProcessEnvironmentForTesting(std::nullopt); }

    void compiledSettingsPass();
    void ensureCurrentPinsProd();
    void ensureCurrentRefusesAnotherEnvironment();
    void baseUrls();
    void validation_data();
    void validation();
    void validateProductionApiConfiguration();
    void apmIngestUri_data();
    void apmIngestUri();
    void envText();
};

void TestBuildEnvironment::compiledSettingsPass()
{
    AppEnvHelper::ensureCurrent();
    EnvConfig::validateFor();
    // These are the values built into the test program, not those of goodSettings(), so they have
    // to be changed along with the build's configuration.
    QCOMPARE(BuildSettings::compiled().releaseId, QStringLiteral("desktop-1.0.0+1-028e1de"));
    QCOMPARE(BuildSettings::compiled().managementClientId.size(), 32);
    QCOMPARE(BuildSettings::compiled().maxBodyBytes, qint64(64) * 1024 * 1024);
}

void TestBuildEnvironment::ensureCurrentPinsProd()
{
    // Read before anything is pinned: a cleared environment already reports prod.
    QCOMPARE(AppEnvHelper::current(), AppEnv::prod);
    AppEnvHelper::ensureCurrent(goodSettings());
    QCOMPARE(AppEnvHelper::current(), AppEnv::prod);
    // A second bootstrap attempt finds prod and passes.
    AppEnvHelper::ensureCurrent(goodSettings());
    QCOMPARE(AppEnvHelper::current(), AppEnv::prod);
}

void TestBuildEnvironment::ensureCurrentRefusesAnotherEnvironment()
{
    AppEnvHelper::setProcessEnvironmentForTesting(AppEnv::test);
    try {
        AppEnvHelper::ensureCurrent(goodSettings());
        // QFAIL leaves the slot, so a call that wrongly returns cannot slip through to the last
        // check, which would pass.
        QFAIL("expected a mismatch");
    } catch (const StateError &e) {
        QCOMPARE(
            e.message(),
            QStringLiteral(
                "Build environment mismatch: entry expects prod, but the process is already using test."));
    }
    // The refusal leaves the earlier pin in place and does not switch the process to prod.
    QCOMPARE(AppEnvHelper::current(), AppEnv::test);
}

void TestBuildEnvironment::baseUrls()
{
    const BuildSettings s = goodSettings();
    QCOMPARE(EnvConfig::baseUrlFor(AppEnv::prod, s), QStringLiteral("https://api.example.test/prod-api"));
    // dev and test share the test host; only the host differs from production, as the path stays
    // "/prod-api".
    QCOMPARE(EnvConfig::baseUrlFor(AppEnv::dev, s), QStringLiteral("https://test-api.example.test/prod-api"));
    QCOMPARE(EnvConfig::baseUrlFor(AppEnv::test, s),
             QStringLiteral("https://test-api.example.test/prod-api"));
    QCOMPARE(EnvConfig::baseUrl(s), EnvConfig::managementBaseUrl(s));
    QCOMPARE(EnvConfig::workerBaseUrl(s), EnvConfig::managementBaseUrl(s));
}

void TestBuildEnvironment::validation_data()
{
    // The field column names the setting to overwrite, and empty means none. An empty expected
    // text means validation passes.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("process"); // process environment pinned before, or empty
    QTest::addColumn<QString>("expected");

    QTest::newRow("all good") << ""
                              << ""
                              << ""
                              << "";
    QTest::newRow("empty host") << "prodApiHost"
                                << ""
                                << ""
                                << "正式包必须使用 HTTPS API_BASE_URL";
    // The settings are valid; pinning test alone makes the address in use the test host, which
    // differs from the required production address.
    QTest::newRow("test environment") << ""
                                      << ""
                                      << "test"
                                      << "生产冒烟包 API 必须精确等于 https://api.example.test/prod-api";
    QTest::newRow("apm http") << "apmIngestUrl"
                              << "http://apm.example.test"
                              << ""
                              << "APM_INGEST_URL 如果配置，必须是合法 HTTPS 地址";
    // The https scheme alone does not satisfy the check; a host must follow it.
    QTest::newRow("apm no host") << "apmIngestUrl"
                                 << "https://"
                                 << ""
                                 << "APM_INGEST_URL 如果配置，必须是合法 HTTPS 地址";
    QTest::newRow("apm words") << "apmIngestUrl"
                               << "not a url"
                               << ""
                               << "APM_INGEST_URL 如果配置，必须是合法 HTTPS 地址";
    // The address is trimmed first, so blanks count as not configured and pass. A blank release
    // id, in the last row, is an error because that setting is required.
    QTest::newRow("apm blank is empty") << "apmIngestUrl"
                                        << "   "
                                        << ""
                                        << "";
    QTest::newRow("apm https") << "apmIngestUrl"
                               << " https://apm.example.test/ingest "
                               << ""
                               << "";
    QTest::newRow("release blank") << "releaseId"
                                   << "  "
                                   << ""
                                   << "正式包必须配置 APP_RELEASE_ID";
}

void TestBuildEnvironment::validation()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, process);
    BuildSettings s = goodSettings();
    // A field name without a branch here would change nothing and test the good settings, so a row
    // for another setting needs its own branch.
    if (field == QLatin1String("prodApiHost")) {
        s.prodApiHost = value;
    } else if (field == QLatin1String("apmIngestUrl")) {
        s.apmIngestUrl = value;
    } else if (field == QLatin1String("releaseId")) {
        s.releaseId = value;
    }
    if (!process.isEmpty()) {
        AppEnvHelper::setProcessEnvironmentForTesting(appEnvFromName(process));
    }
    QTEST(validationFailure(s), "expected");
}

void TestBuildEnvironment::validateProductionApiConfiguration()
{
    const BuildSettings s = goodSettings();
    const QString prod = QStringLiteral("https://api.example.test/prod-api");
    EnvConfig::validateProductionApiConfiguration(false, prod, prod, s);
    // Differing addresses are refused even with the first argument false.
    QVERIFY_THROWS_EXCEPTION(StateError, EnvConfig::validateProductionApiConfiguration(
                                             false, prod, QStringLiteral("https://other/prod-api"), s));
    try {
        EnvConfig::validateProductionApiConfiguration(true, prod, QStringLiteral("https://other/prod-api"),
                                                      s);
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("production Release 的管理端与工人端必须使用同一个 API 地址"));
    }
    try {
        const QString other = QStringLiteral("https://other/prod-api");
        // Equal addresses get past the comparison of the two, so this call reaches the second
        // check, against the address built from prodApiHost.
        EnvConfig::validateProductionApiConfiguration(true, other, other, s);
        QFAIL("expected a failure");
    } catch (const StateError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("生产冒烟包 API 必须精确等于 https://api.example.test/prod-api"));
    }
}

void TestBuildEnvironment::apmIngestUri_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("trimmed https") << "  https://apm.example.test/x  "
                                   << "https://apm.example.test/x";
    // An address that is not https gives no value here and no exception, whereas validateFor()
    // throws for the same text.
    QTest::newRow("http") << "http://apm.example.test"
                          << "";
    QTest::newRow("ftp") << "ftp://apm.example.test"
                         << "";
}

void TestBuildEnvironment::apmIngestUri()
{
    QFETCH(QString, value);
    BuildSettings s = goodSettings();
    s.apmIngestUrl = value;
    const auto uri = EnvConfig::apmIngestUri(s);
    // A missing address is turned into an empty string so that one text column covers both
    // outcomes.
    QTEST(uri ? uri->toString() : QString(), "expected");
}

void TestBuildEnvironment::envText()
{
    QCOMPARE(appEnvText(AppEnv::prod), QStringLiteral("AppEnv.prod"));
    // Pins the order of the enumerators: prod must stay behind both dev and test.
    QVERIFY(AppEnv::dev < AppEnv::prod && AppEnv::test < AppEnv::prod);
}

APP_TEST_GUILESS_MAIN(TestBuildEnvironment)
#include "test_build_environment.moc"
