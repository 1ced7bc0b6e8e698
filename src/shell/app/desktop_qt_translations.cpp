#include "shell/app/desktop_qt_translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>

namespace {
const QString translatorName = QStringLiteral("desktop-qt-translations");

// Qt 6 asks for the file list's type words ("Folder", "Drive", "Unknown") under a context of their own,
// which its Chinese translation does not cover yet; the same words stand translated under the file
// dialog's older context, so they are looked up there.
class DesktopFileTypeTranslator final : public QTranslator
{
public:
    explicit DesktopFileTypeTranslator(QTranslator *qtTexts)
        : QTranslator(qtTexts)
        , qtTexts(qtTexts)
    {}

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
            return {};
        }
        return qtTexts->translate("QFileDialog", sourceText, disambiguation, n);
    }

    bool isEmpty() const override { return false; }

private:
    // Its parent: the words go with Qt's translation they come from.
    QTranslator *qtTexts;
};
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
    QCoreApplication::installTranslator(new DesktopFileTypeTranslator(translator));
    return true;
}
