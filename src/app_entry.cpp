#include "app_entry.h"

#include "core/holders.h"
#include "core/net/environment_certificate_authorities.h"
#include "features/desktop_features.h"
#include "kit/style/desktop_app_theme.h"
#include "shell/app/desktop_bootstrap.h"
#include "shell/app/desktop_qt_translations.h"
#include "shell/app/desktop_startup_app.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <memory>

QWidget *corvane_app_create_root()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        applyDesktopAppTheme(*application);
        DesktopQtTranslations::install(*application);
    }
    trustEnvironmentCertificateAuthorities();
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
