#include "core/net/environment_certificate_authorities.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

int trustEnvironmentCertificateAuthorities(const BuildSettings &settings)
{
    if (!settings.isDevelopmentBuild()) {
        return 0;
    }
    QList<QSslCertificate> extra;
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (!file.isEmpty()) {
        extra += QSslCertificate::fromPath(file, QSsl::Pem);
    }
    const QString dir = qEnvironmentVariable("SSL_CERT_DIR");
    if (!dir.isEmpty()) {
        for (const QString &folder : dir.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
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
