// Windows only: files saved under drive-letter paths, and names that would be devices there.
#include "core/files/desktop_file_savers.h"

#include "support/test_main.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Passes each tabled name through desktopSafeFileName, writes bytes under the result with
// writeDesktopFile, then checks the folder's listing and the bytes read back. Qt Test runs the
// checking slot once per row of its _data slot, each time in a fresh temporary folder.
class TestWindowsPaths final : public QObject
{
    Q_OBJECT

private slots:
    void savedNamesAreFilesNotDevices_data();
    void savedNamesAreFilesNotDevices();
};

void TestWindowsPaths::savedNamesAreFilesNotDevices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("nativeSeparators");
    QTest::newRow("console") << "CON.txt"
                             << "_CON.txt" << true;
    QTest::newRow("null device, lower case") << "nul"
                                             << "_nul" << false;
    // The part before the first dot decides: COM1 is reserved whatever extensions follow.
    QTest::newRow("serial port with two extensions") << "COM1.tar.gz"
                                                     << "_COM1.tar.gz" << true;
    QTest::newRow("printer") << "lpt9.xlsx"
                             << "_lpt9.xlsx" << false;
    // On NTFS the colon would make 草稿.pdf a stream of a file named 合同, so it is replaced in place.
    QTest::newRow("a stream separator") << "合同:草稿.pdf"
                                        << "合同_草稿.pdf" << true;
    QTest::newRow("trailing dot") << "报表.xlsx."
                                  << "报表.xlsx" << true;
}

void TestWindowsPaths::savedNamesAreFilesNotDevices()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QFETCH(bool, nativeSeparators);
    // Declared before the QFile below, so that file closes first; Windows refuses to delete an
    // open one.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).filePath(desktopSafeFileName(name));
    QCOMPARE(QFileInfo(path).fileName(), saved);
    // A drive letter and either separator, as a save dialog may return it.
    QVERIFY2(path.size() > 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':'), qPrintable(path));
    writeDesktopFile(nativeSeparators ? QDir::toNativeSeparators(path) : path,
                     QByteArray("PK\x03\x04 saved"));
    // Listing the folder proves a real entry exists, since a device can accept bytes and leave
    // none.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{saved});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("PK\x03\x04 saved"));
}

APP_TEST_GUILESS_MAIN(TestWindowsPaths)
#include "test_windows_paths_windows.moc"
