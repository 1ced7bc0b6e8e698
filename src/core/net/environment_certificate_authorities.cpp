#include "core/net/environment_certificate_authorities.h"

#include <QtCore/QDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

int trustEnvironmentCertificateAuthorities(const BuildSettings &settings)
{
    if (!settings.isDevelopmentBuild()) {
        return 0;
    }
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    const QString dir = qEnvironmentVariable("SSL_CERT_DIR");
#ifdef Q_OS_WIN
    // Windows' own TLS (schannel) verifies against the system's store, not against authorities added
    // here; OpenSSL's backend, shipped beside Qt, does. Chosen before anything uses TLS.
    if ((!file.isEmpty() || !dir.isEmpty()) &&
        QSslSocket::availableBackends().contains(QStringLiteral("openssl"))) {
        QSslSocket::setActiveBackend(QStringLiteral("openssl"));
    }
#endif
    QList<QSslCertificate> extra;
    if (!file.isEmpty()) {
        extra += QSslCertificate::fromPath(file, QSsl::Pem);
    }
    if (!dir.isEmpty()) {
        // OpenSSL's list separator: ";" on Windows, where ":" follows each drive letter.
        for (const QString &folder : dir.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
            extra += QSslCertificate::fromPath(folder + QStringLiteral("/*.pem"), QSsl::Pem,
                                               QSslCertificate::PatternSyntax::Wildcard);
        }
    }
    if (extra.isEmpty()) {
        return 0;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return int(extra.size());
}
