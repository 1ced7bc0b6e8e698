#include "app_entry.h"

#include "core/holders.h"
#include "core/launch/launch_arguments.h"
#include "core/net/environment_certificate_authorities.h"
#include "core/session/secure_session_storage.h"
#include "features/desktop_features.h"
#include "kit/style/desktop_app_theme.h"
#include "shell/app/desktop_bootstrap.h"
#include "shell/app/desktop_qt_translations.h"
#include "shell/app/desktop_startup_app.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <exception>

int corvane_app_start(const CorvaneAppContext *context)
{
    if (!context || context->version != corvaneAppContextVersion || !context->hostWindow ||
        context->argumentCount < 0 || (context->argumentCount > 0 && !context->arguments)) {
        std::fprintf(stderr, "The application was started without a valid context.\n");
        return 0;
    }
    QStringList arguments;
    arguments.reserve(context->argumentCount);
    for (int i = 0; i < context->argumentCount; ++i) {
        arguments.append(QString::fromUtf8(context->arguments[i] ? context->arguments[i] : ""));
    }
    LaunchArguments::set(arguments);
    try {
        // The saved sessions are read from the credential store now, so that its connection and
        // session set-up pass while the theme, the features and the start-up screen are made; the
        // bootstrap's restore takes these reads.
        DesktopSessionStorage::readAhead();
        auto *window = static_cast<QWidget *>(context->hostWindow);
        if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            applyDesktopAppTheme(*application);
            DesktopQtTranslations::install(*application);
        }
        trustEnvironmentCertificateAuthorities();
        registerDesktopFeatures();
        // The start-up screen fills the runner's window, and the bootstrap configures that window.
        QPointer<QWidget> guarded(window);
        auto *startup = new DesktopStartupApp([guarded] {
            return DesktopBootstrap::run(DesktopBootstrapDependencies::forWindow(guarded.data()));
        });
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(startup);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "The application failed to start: %s\n", error.what());
        return 0;
    }
    return 1;
}

void corvane_app_shutdown()
{
    Holders::releaseAll();
}
