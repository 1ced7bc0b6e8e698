#include "shell/app/desktop_qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

namespace {
const QString translatorName = QStringLiteral("desktop-qt-translations");
} // namespace

QString DesktopQtTranslations::systemFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool DesktopQtTranslations::install(QCoreApplication &application, const QString &folder)
{
    if (application.findChild<QTranslator *>(translatorName, Qt::FindDirectChildrenOnly)) {
        return true;
    }
    auto *translator = new QTranslator(&application);
    translator->setObjectName(translatorName);
    // The interface is Chinese whatever the system locale says.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
