#pragma once

#include <QtCore/QString>

class QCoreApplication;

// Qt's own texts (the buttons and labels of its file and message dialogs) in Chinese, from the
// translations the system installs with Qt, and the few of its words that translation lacks (the file
// list's "Folder").
namespace DesktopQtTranslations {
// The folder Qt's translations were installed into.
QString systemFolder();
// Makes Chinese the default locale and installs the Chinese translations found in the folder on the
// application, once; false (and no translations installed) when the folder holds none.
bool install(QCoreApplication &application, const QString &folder = systemFolder());
} // namespace DesktopQtTranslations
