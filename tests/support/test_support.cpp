/*
 * Helpers for tests: they turn exceptions into comparable text, write fixture files, build nested
 * JSON and detect wine.
 */
#include "test_support.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "core/errors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

QString failureMessage(const std::exception_ptr &error)
{
    // No stored exception gives an empty text; rethrowing a null pointer would be undefined.
    if (!error) {
        return {};
    }
    try {
        // Rethrowing brings the type back, and the first matching handler wins, so the core
        // errors' own message() is taken before the general what().
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const CoreError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("<unknown failure>");
    }
}

QString testSourceDir()
{
    // Empty when the variable is not set.
    return qEnvironmentVariable("APP_TEST_SOURCE_DIR");
}

QString writeTestFile(const QString &folder, const QString &name, const QByteArray &content)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // WriteOnly truncates an existing file, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return QString();
    }
    return path;
}

std::string nestedJsonArrays(int depth, const std::string &inner)
{
    // The depth must not be negative: the cast to size_t would make it huge.
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    // wine's ntdll names itself; Windows' has no such entry.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
