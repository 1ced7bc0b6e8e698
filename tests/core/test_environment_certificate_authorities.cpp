/*
 * Checks that a certificate authority named by an environment variable is trusted in the test and
 * dev environments and ignored in prod. Each row issues its own authority, writes it to a
 * temporary folder, points the variable at it and starts an HTTPS service that uses it.
 * trustEnvironmentCertificateAuthorities then runs before a request goes out through ApiClient, so
 * both the returned number and the real handshake are checked. The variables and the default TLS
 * configuration belong to the whole process, so init and cleanup bracket every row.
 */
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/environment_certificate_authorities.h"
#include "service/certificate_authority.h"
#include "service/local_service.h"

#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslConfiguration>
#include <QtTest/QtTest>

class TestEnvironmentCertificateAuthorities final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyDevelopmentBuildsTrustThem_data();
    void onlyDevelopmentBuildsTrustThem();

private:
    // The TLS default as it stood before the row. Without putting it back, an authority trusted in
    // one row would still be trusted in the next.
    QSslConfiguration m_defaultTls;
};

void TestEnvironmentCertificateAuthorities::init()
{
    m_defaultTls = QSslConfiguration::defaultConfiguration();
}

void TestEnvironmentCertificateAuthorities::cleanup()
{
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
    QSslConfiguration::setDefaultConfiguration(m_defaultTls);
}

void TestEnvironmentCertificateAuthorities::onlyDevelopmentBuildsTrustThem_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("prod, file") << "prod"
                                << "SSL_CERT_FILE" << false;
    QTest::newRow("prod, folder") << "prod"
                                  << "SSL_CERT_DIR" << false;
    QTest::newRow("test, file") << "test"
                                << "SSL_CERT_FILE" << true;
    QTest::newRow("test, folder") << "test"
                                  << "SSL_CERT_DIR" << true;
    QTest::newRow("dev, file") << "dev"
                               << "SSL_CERT_FILE" << true;
}

void TestEnvironmentCertificateAuthorities::onlyDevelopmentBuildsTrustThem()
{
    QFETCH(QString, environment);
    QFETCH(QString, variable);
    QFETCH(bool, trusted);
    // An authority of this row alone, named by the variable as OpenSSL reads it.
    const TestCertificateAuthority authority("Environment CA " + environment.toStdString());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile pem(folder.filePath(QStringLiteral("authority.pem")));
    QVERIFY(pem.open(QIODevice::WriteOnly));
    pem.write(authority.certificatePem());
    // Closing flushes the PEM text to disk; it has to be there before the variable is read.
    pem.close();
    // The file variable gets the path of the PEM itself, the folder variable the directory that
    // holds it.
    const QString named = variable == QLatin1String("SSL_CERT_FILE") ? pem.fileName() : folder.path();
    qputenv(variable.toLatin1().constData(), named.toUtf8());

    LocalService::Options options;
    options.protocol = LocalService::Protocol::Https;
    // The service gets a pointer, so the authority is declared before it and outlives it.
    options.authority = &authority;
    LocalService service(options);
    service.on("GET", "/auth/code", [](const ServiceRequest &) -> ServiceReply {
        return Json{{"code", 200}};
    });
    service.start();

    BuildSettings settings;
    // The result is dereferenced at once, so a row may only use a name that appEnvFromName knows.
    settings.environment = *appEnvFromName(environment);
    QCOMPARE(trustEnvironmentCertificateAuthorities(settings), trusted ? 1 : 0);

    ApiFixture f;
    ApiClient client(SessionRealm::management, service.baseUrl(), ApiFixture::clientId());
    const auto outcome = awaitOutcome(client.get(QStringLiteral("/auth/code")));
    if (trusted) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(service.requestCount(), std::size_t(1));
    } else {
        // An untrusted certificate ends the handshake before any HTTP is sent, hence the count of
        // zero requests below.
        QCOMPARE(failureOf(outcome.error), QStringLiteral("api: 证书验证失败"));
        QCOMPARE(service.requestCount(), std::size_t(0));
    }
}

APP_TEST_GUILESS_MAIN(TestEnvironmentCertificateAuthorities)
#include "test_environment_certificate_authorities.moc"
