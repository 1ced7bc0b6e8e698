// The runner as a process: a copy of it in a temporary folder, whose "data" holds a stand-in for the
// application library that writes down what it sees.
#include "support/test_main.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// What one run left behind. The defaults describe a run that did not finish: when the setup fails
// or the time runs out, they stay, and the tests' first check, for NormalExit, fails.
struct RunnerRun
{
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
    // The stub's lines in the order written; empty when no stub was loaded to write them.
    QStringList log;
    // The library's place in the runner's folder, as the system writes paths.
    QString libraryPath;
};

// What lies at the library's place: nothing, the complete stub, the stub built without
// corvane_app_start (it still exports corvane_app_shutdown), or a text file under the library's
// name.
enum class StubLibrary
{
    none,
    full,
    withoutStart,
    notALibrary,
};

// Builds a fresh installation in a temporary folder, runs it to its end and collects exit code,
// standard error and stub log. The folder is deleted on return, so everything the tests need is
// copied into the result first.
RunnerRun runRunner(StubLibrary library, const QString &mode, const QStringList &arguments = {})
{
    RunnerRun run;
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("data"))) {
        return run;
    }
#ifdef Q_OS_WIN
    const QString program = folder.filePath(QStringLiteral("corvane_erp_desktop.exe"));
    const QString installedLibrary = QStringLiteral("data/app.dll");
#else
    const QString program = folder.filePath(QStringLiteral("corvane_erp_desktop"));
    const QString installedLibrary = QStringLiteral("data/libapp.so");
#endif
    const QDir built(QCoreApplication::applicationDirPath());
    // A copy, so that each run decides for itself what its "data" folder holds. QFile::copy takes
    // the permissions along, which keeps the program executable.
    if (!QFile::copy(built.filePath(QStringLiteral(RUNNER_PROGRAM)), program)) {
        return run;
    }
    // Set before the library is put in place, since the tests need the path even when there is no
    // file at it. Native separators match the way Windows writes the path in a message.
    run.libraryPath = QDir::toNativeSeparators(folder.filePath(installedLibrary));
    if (library == StubLibrary::notALibrary) {
        QFile text(folder.filePath(installedLibrary));
        if (!text.open(QIODevice::WriteOnly) || text.write("not a library\n") < 0) {
            return run;
        }
    } else if (library != StubLibrary::none) {
        const QString stub =
            built.filePath(library == StubLibrary::full ? QStringLiteral(RUNNER_STUB_APP)
                                                        : QStringLiteral(RUNNER_STUB_APP_WITHOUT_START));
        QFile::copy(stub, folder.filePath(installedLibrary));
    }
    const QString logPath = folder.filePath(QStringLiteral("stub.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Needs no display. The variable replaces an inherited one, so the developer's own platform
    // setting has no effect on the run.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVANE_STUB_MODE"), mode);
    environment.insert(QStringLiteral("CORVANE_STUB_LOG"), logPath);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Started from another folder: the library is found beside the program, not in the working one.
    process.setWorkingDirectory(QDir::tempPath());
    process.start(program, arguments);
    // Also false when the program could not be started. After a kill the second wait lets the
    // process really end before its folder is deleted.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.standardError = QString::fromUtf8(process.readAllStandardError());
    QFile logFile(logPath);
    // A missing log is no error here: in the runs without a loadable stub nobody writes one, and
    // the list stays empty.
    if (logFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        run.log = QString::fromUtf8(logFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return run;
}

// Picks the user arguments out of the log, in order. "argument=" has nine characters, so
// "argument=b c" gives "b c", and a bare "argument=" gives an empty string that is kept as an
// argument.
QStringList argumentLines(const QStringList &log)
{
    QStringList arguments;
    for (const QString &line : log) {
        if (line.startsWith(QLatin1String("argument="))) {
            arguments.append(line.mid(9));
        }
    }
    return arguments;
}

} // namespace

class TestRunnerProcess final : public QObject
{
    Q_OBJECT

private slots:
    void failedStartsExitWithOne_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        // Whether corvane_app_shutdown is expected to be called: true for the rows in which
        // corvane_app_start was reached, even if it refused.
        QTest::addColumn<bool>("released");
        QTest::newRow("no library") << int(StubLibrary::none) << QStringLiteral("ok")
                                    << QStringLiteral("Cannot load the application library: ") << false;
        QTest::newRow("not a library") << int(StubLibrary::notALibrary) << QStringLiteral("ok")
                                       << QStringLiteral("Cannot load the application library: ") << false;
        // This stub does export the shutdown entry, yet without a start it must not be called.
        QTest::newRow("no start entry")
            << int(StubLibrary::withoutStart) << QStringLiteral("ok")
            << QStringLiteral("The application library has no entry point corvane_app_start.") << false;
        QTest::newRow("start fails") << int(StubLibrary::full) << QStringLiteral("fail")
                                     << QStringLiteral("The application failed to start.") << true;
        // Here the start itself succeeds and returns 1, but puts nothing into the host window.
        QTest::newRow("no window") << int(StubLibrary::full) << QStringLiteral("empty")
                                   << QStringLiteral("The application gave no window.") << true;
    }

    void failedStartsExitWithOne()
    {
        QFETCH(int, library);
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QFETCH(bool, released);
        const RunnerRun run = runRunner(StubLibrary(library), mode);
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.standardError.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly one line: neither a second message of the runner nor chatter from Qt may join
        // it.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(message), qPrintable(run.standardError));
        if (StubLibrary(library) == StubLibrary::none || StubLibrary(library) == StubLibrary::notALibrary) {
            // The line names the file it tried, and no insert of the system's text is left unfilled.
            QVERIFY2(lines.first().contains(run.libraryPath, Qt::CaseInsensitive), qPrintable(lines.first()));
            // Windows' own texts can hold inserts, as in "%1 is not a valid Win32 application."
            QVERIFY2(!lines.first().contains(QRegularExpression(QStringLiteral("%[0-9]"))),
                     qPrintable(lines.first()));
        }
        // Never shown, and the event loop never ran (the stub's first turn never came).
        for (const QString &line : run.log) {
            QVERIFY2(!line.startsWith(QLatin1String("shown")), qPrintable(line));
        }
        // The whole line is compared: the shutdown has to come after the host window is destroyed
        // and while the application object still exists. Rows that are not released must lack it.
        QCOMPARE(run.log.contains(QStringLiteral("shutdown window-gone=1 application=1")), released);
    }

    void applicationReceivesExactlyTheUserArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("plain, one with a space") << QStringList{QStringLiteral("a"), QStringLiteral("b c")};
        // Options that QApplication would act on and remove from the list if it saw them: -reverse
        // would turn the layout right to left, and -platform would override the offscreen setting
        // of the environment.
        QTest::newRow("Qt options") << QStringList{
            QStringLiteral("-stylesheet"), QStringLiteral("x.qss"), QStringLiteral("-reverse"),
            QStringLiteral("-platform"),   QStringLiteral("xcb"),   QStringLiteral("-qwindowgeometry"),
            QStringLiteral("10x10+0+0")};
        // An empty argument has to keep its place, and the Chinese one has to arrive as UTF-8,
        // which is how the stub reads it.
        QTest::newRow("empty and non-ASCII")
            << QStringList{QString(), QStringLiteral("名称 一"), QStringLiteral("--notification-payload"),
                           QStringLiteral("desktop-message-channel:warning")};
    }

    void applicationReceivesExactlyTheUserArguments()
    {
        QFETCH(QStringList, arguments);
        const RunnerRun run = runRunner(StubLibrary::full, QStringLiteral("ok"), arguments);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // Compares the number and the order as well as the texts, so a dropped, split or added
        // argument fails.
        QCOMPARE(argumentLines(run.log), arguments);
        // Qt was given the program name alone and acted on none of the options.
        QVERIFY2(!run.log.isEmpty() &&
                     run.log.first() ==
                         QStringLiteral("start version=1 qt-arguments=1 style-sheet=none right-to-left=0"),
                 qPrintable(run.log.join(QLatin1Char('\n'))));
    }

    void windowIsShownAfterStartAndClosingEndsTheProcess_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("alone") << QStringLiteral("ok");
        // By default Qt quits when the last window closes, and here the second window is still
        // open. The process therefore has to end because of the host window alone; if it went on,
        // runRunner would kill it after 30 seconds and the exit checks would fail.
        QTest::newRow("another top-level window open") << QStringLiteral("extra");
    }

    void windowIsShownAfterStartAndClosingEndsTheProcess()
    {
        QFETCH(QString, mode);
        const RunnerRun run = runRunner(StubLibrary::full, mode);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // Nothing of the runner's own (the platform plugin may have its say).
        QVERIFY2(!run.standardError.contains(QLatin1String("application")), qPrintable(run.standardError));
        const QStringList expected{
            QStringLiteral("start version=1 qt-arguments=1 style-sheet=none right-to-left=0"),
            QStringLiteral("window title=Corvane geometry=10,10,1280,720 visible=0"),
            // Shown with the start-up screen in it, after the event loop turned once.
            QStringLiteral("shown loop-turned=1 visible-content=1"),
            // Released after the window is gone and before the application is.
            QStringLiteral("shutdown window-gone=1 application=1"),
            // The library stays loaded until the process ends.
            QStringLiteral("destructor application=0"),
        };
        // The complete log, order included. Both modes give the same lines, since the stub watches
        // the host window and writes nothing about the second one.
        QCOMPARE(run.log, expected);
    }
};

APP_TEST_MAIN(TestRunnerProcess)
#include "test_runner_process.moc"
