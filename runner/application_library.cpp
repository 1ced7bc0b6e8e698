/*
 * Finds the application library in the data folder beside the executable and looks up its entries
 * by name, through the process helpers on Windows and through QLibrary elsewhere. load() comes
 * first: on Windows resolve() gives null until it has succeeded.
 */
#include "application_library.h"

#ifdef Q_OS_WIN
#include "windows/windows_process.h"

#include <string>
#else
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#endif

#ifdef Q_OS_WIN
bool ApplicationLibrary::load()
{
    std::string error;
    m_handle = runner_windows::loadLibrary(runner_windows::executableFolder() + L"\\data\\app.dll", error);
    if (!m_handle) {
        m_error = QString::fromStdString(error);
    }
    return m_handle != nullptr;
}

void *ApplicationLibrary::resolve(const char *name) const
{
    return m_handle ? runner_windows::resolveEntry(m_handle, name) : nullptr;
}
#else
bool ApplicationLibrary::load()
{
    // The name has no prefix or suffix: QLibrary tries the platform's own forms, such as
    // libapp.so.
    m_library.setFileName(
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("data/app")));
    // Going out of scope never unloads a QLibrary; the hint keeps the library also past an unload.
    m_library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    return true;
}

void *ApplicationLibrary::resolve(const char *name) const
{
    // QLibrary::resolve is not const, hence the cast.
    return reinterpret_cast<void *>(const_cast<QLibrary &>(m_library).resolve(name));
}
#endif
