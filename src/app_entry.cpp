#include "app_entry.h"

#include "core/holders.h"
#include "features/desktop_features.h"
#include "kit/style/desktop_app_theme.h"
#include "shell/app/desktop_bootstrap.h"
#include "shell/app/desktop_qt_translations.h"
#include "shell/app/desktop_startup_app.h"

#include <QtCore/QPointer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// OpenSSL's standard variables name extra trusted authorities; Qt reads only the system folders, so
// the certificates they name are added to the roots (verification stays on).
void trustOpenSslEnvironmentCertificates()
{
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
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

QWidget *corvane_app_create_root()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        applyDesktopAppTheme(*application);
        DesktopQtTranslations::install(*application);
    }
    trustOpenSslEnvironmentCertificates();
    registerDesktopFeatures();
    // The start-up screen is the main window, and the bootstrap configures it.
    auto window = std::make_shared<QPointer<QWidget>>();
    auto *startup = new DesktopStartupApp(
        [window] { return DesktopBootstrap::run(DesktopBootstrapDependencies::forWindow(window->data())); });
    *window = startup;
    return startup;
}

void corvane_app_shutdown()
{
    Holders::releaseAll();
}
