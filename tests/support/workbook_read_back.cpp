#include "support/workbook_read_back.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The distribution's interpreter, where python3-openpyxl installs; another python3 on PATH may lack it.
QString debianPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The file as the interpreter names it. Under wine a Windows test program starts the Linux interpreter
// as a Unix process, which knows the file by its Unix path: wine's kernel32 gives it.
QString interpreterPath(const QString &path)
{
#ifdef Q_OS_WIN
    using UnixName = char *(__cdecl *)(const wchar_t *);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName) {
        const QString native = QDir::toNativeSeparators(path);
        if (char *name = unixName(reinterpret_cast<const wchar_t *>(native.utf16()))) {
            const QString converted = QString::fromUtf8(name);
            HeapFree(GetProcessHeap(), 0, name);
            return converted;
        }
    }
#endif
    return path;
}

} // namespace

QStringList workbookReadBack(const QString &path)
{
    QProcess python;
    python.start(debianPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                 "print(','.join(book.sheetnames))\n"
                                 "for row in book.active.iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else str(v) for v in row))\n"),
                  interpreterPath(path)});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
}

QStringList workbookReadBack(const QByteArray &bytes, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    file.close();
    return workbookReadBack(path);
}
