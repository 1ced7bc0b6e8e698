#pragma once

#include <QtCore/QString>

#ifndef Q_OS_WIN
#include <QtCore/QLibrary>
#endif

// The application library `app`, loaded by its absolute path in the folder "data" beside the
// executable and never unloaded: its objects live until the process ends.
class ApplicationLibrary final
{
public:
    // False with errorString() set when the library cannot be loaded.
    bool load();
    QString errorString() const { return m_error; }
    // An exported C entry, or null.
    void *resolve(const char *name) const;

private:
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    QLibrary m_library;
#endif
    QString m_error;
};
