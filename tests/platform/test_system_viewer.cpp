/*
 * Puts a shell script named xdg-open at the front of PATH and asks the system viewer to open a
 * file. The script notes its first argument in a file and then ends as the data row says. The test
 * compares both the viewer's answer and the noted argument.
 */
#include "core/files/desktop_system_viewer.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

// The system's viewer answers whether anything took the file: the opener's exit status says so (4:
// no application for the type), so a system that opens nothing is told to the user.
class TestSystemViewer final : public QObject
{
    Q_OBJECT

private slots:
    void answersByTheOpener_data();
    void answersByTheOpener();
};

void TestSystemViewer::answersByTheOpener_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a viewer took it") << "exit 0" << true;
    QTest::newRow("no application for the type") << "exit 4" << false;
    QTest::newRow("the opener failed") << "exit 3" << false;
    // $$ is the shell's own process id, so the opener dies by a signal and leaves no exit status
    // of its own.
    QTest::newRow("killed") << "kill -9 $$" << false;
    // A slow opener counts as opened; the test's eight-second wait outlasts these six seconds.
    QTest::newRow("a viewer in the foreground") << "sleep 6" << true;
}

void TestSystemViewer::answersByTheOpener()
{
    QFETCH(QString, opener);
    QFETCH(bool, opened);
    QTemporaryDir bin;
    const QString asked = bin.filePath(QStringLiteral("asked"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(asked, opener).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new folder, so the script still finds sleep.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const QString file = bin.filePath(QStringLiteral("合同 1.pdf"));

    auto outcome = std::make_shared<Outcome<bool>>();
    recordOutcome(systemViewer()(file), outcome);
    const bool done = waitUntil([&] { return outcome->done; }, std::chrono::seconds(8));
    // Restored before the checks, because a failing QVERIFY returns from the function at once.
    qputenv("PATH", path);
    QVERIFY(done);
    QVERIFY(outcome->value);
    QCOMPARE(*outcome->value, opened);
    QFile told(asked);
    QVERIFY(told.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(told.readAll()), file);
}

APP_TEST_MAIN(TestSystemViewer)
#include "test_system_viewer.moc"
