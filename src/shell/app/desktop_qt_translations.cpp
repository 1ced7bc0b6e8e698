#include "shell/app/desktop_qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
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
    // Dates, numbers and Qt's own formatting (the file dialog's dates) follow the Chinese interface,
    // whether or not the system has Qt's translations.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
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
