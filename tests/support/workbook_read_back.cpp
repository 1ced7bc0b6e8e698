/*
 * Runs Python on an .xlsx file and hands back what the script printed as a list of lines. The
 * workbook functions funnel into one runner: bytes are first saved to a file, a fixed openpyxl
 * script is paired with that file's path, and the runner starts the interpreter. A Windows build
 * starts it detached and collects the output through a temporary file, while other builds read the
 * process's standard output directly. Failures come back as an empty list, without a message.
 */
#include "support/workbook_read_back.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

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
    // The lookup gives null on a kernel32 without this export, as on Windows itself, and the path
    // is then returned unchanged.
    if (unixName) {
        const QString native = QDir::toNativeSeparators(path);
        if (char *name = unixName(reinterpret_cast<const wchar_t *>(native.utf16()))) {
            const QString converted = QString::fromUtf8(name);
            // The name was allocated on the process heap for the caller to free, so it is copied
            // into a QString first.
            HeapFree(GetProcessHeap(), 0, name);
            return converted;
        }
    }
#endif
    return path;
}

} // namespace

QStringList openpyxlLines(const QString &script, const QString &path)
{
#ifdef Q_OS_WIN
    // wine reports a Unix process as ended at once: the lines go to a file, renamed into place when
    // the interpreter has ended, whether it succeeded ("ok" first) or not.
    QTemporaryDir folder;
    const QString lines = folder.filePath(QStringLiteral("lines.txt"));
    // The script runs inside the try, so an import error or even sys.exit(0) is caught as "failed"
    // and the target file still appears, which ends the wait below early.
    const QString wrapped = QStringLiteral("import sys, os, io, contextlib\n"
                                           "out = io.StringIO()\n"
                                           "ok = 'ok'\n"
                                           "try:\n"
                                           "    sys.argv = [sys.argv[0], sys.argv[1]]\n"
                                           "    with contextlib.redirect_stdout(out):\n"
                                           "        exec(os.environ['APP_READ_BACK_SCRIPT'])\n"
                                           "except BaseException:\n"
                                           "    ok = 'failed'\n"
                                           "target = os.environ['APP_READ_BACK_LINES']\n"
                                           "with open(target + '.part', 'w', encoding='utf-8') as f:\n"
                                           "    f.write(ok + '\\n' + out.getvalue())\n"
                                           "os.rename(target + '.part', target)\n");
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APP_READ_BACK_LINES"), interpreterPath(lines));
    environment.insert(QStringLiteral("APP_READ_BACK_SCRIPT"), script);
    python.setProcessEnvironment(environment);
    python.setProgram(debianPython());
    python.setArguments({QStringLiteral("-c"), wrapped, interpreterPath(path)});
    if (!python.startDetached()) {
        return {};
    }
    QElapsedTimer waited;
    waited.start();
    // Existence alone is enough to stop on, because the text is complete in the ".part" file
    // before the rename. After 60 seconds the loop gives up and the open below fails.
    while (!QFile::exists(lines) && waited.elapsed() < 60000) {
        QThread::msleep(20);
    }
    QFile file(lines);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // "ok\nSheet1\na|b\n" becomes "Sheet1", "a|b": trimming drops the final newline, and takeFirst
    // removes the status line from the result.
    QStringList read = QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char('\n'));
    if (read.isEmpty() || read.takeFirst() != QLatin1String("ok")) {
        return {};
    }
    return read;
#else
    QProcess python;
    python.start(debianPython(), {QStringLiteral("-c"), script, interpreterPath(path)});
    // A program that cannot start also makes waitForFinished return false; an uncaught Python
    // exception shows up as a nonzero exit code.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
#endif
}

QStringList workbookReadBack(const QString &path)
{
    // Empty cells keep their place: a row of 1, nothing and x prints as "1||x".
    return openpyxlLines(QStringLiteral("import sys, openpyxl\n"
                                        "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                        "print(','.join(book.sheetnames))\n"
                                        "for row in book.active.iter_rows(values_only=True):\n"
                                        "    print('|'.join('' if v is None else str(v) for v in row))\n"),
                         path);
}

QStringList workbookReadBack(const QByteArray &bytes, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QFile file(path);
    // Comparing the count with the size also rejects a partial write.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    // Closing flushes QFile's buffer; otherwise the interpreter could open an incomplete workbook.
    file.close();
    return workbookReadBack(path);
}
