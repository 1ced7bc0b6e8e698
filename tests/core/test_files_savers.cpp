/*
 * Runs the desktop file savers against a real temporary folder, with a fake dialog in place of the
 * save window. A test hands a saver its bytes, a name and a chooser; the saver cleans the name,
 * asks the chooser, and writes to the path that comes back. The tests then compare the recorded
 * request, the outcome (true for saved, false for a user who cancels, an error for a failed write)
 * and what the folder holds. The name rules come first, then the dialog requests, cancellation,
 * and writes that succeed or fail.
 */
#include "core/files/desktop_file_savers.h"
#include "core/files/file_system_error.h"

#include "support/file_size_limit.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The parameter is taken by value, so the coroutine frame owns the path and the caller's copy may
// go away before the task is awaited.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> path)
{
    co_return path;
}

// A save dialog that answers the given path (none: the user cancels) and remembers what it was asked.
struct FakeSaveDialog
{
    std::optional<QString> path;
    // Shared, because the chooser holds a copy of this pointer: what the saver's copy appends is
    // what the test reads here afterwards.
    std::shared_ptr<QList<DesktopSaveDialogRequest>> requests =
        std::make_shared<QList<DesktopSaveDialogRequest>>();
    // May stay empty; the chooser checks before calling it.
    std::function<void()> whileOpen;

    // Copies path and whileOpen as they are at this call. A later change to either reaches only a
    // chooser made after it, so a test that reuses the dialog has to call chooser() again.
    DesktopSaveLocationChooser chooser() const
    {
        return [path = path, requests = requests, whileOpen = whileOpen](DesktopSaveDialogRequest request) {
            requests->append(request);
            if (whileOpen) {
                // Runs after the request is recorded and before the answer exists, so a flag set
                // here is already set when the saver gets its path.
                whileOpen();
            }
            return answer(path);
        };
    }
};

// A file that can't be opened gives the text "<missing>", so a comparison tells it apart from an
// empty file.
QByteArray readSavedFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates an existing file, and the QFile destructor flushes and closes it, so the
// bytes are on disk at return. By default a failing QVERIFY leaves only this helper; the calling
// test runs on, though it is marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// QTest runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row the partner adds, and the row's columns are fetched by name.
class TestFilesSavers final : public QObject
{
    Q_OBJECT

private slots:
    void safeFileNames_data();
    void safeFileNames();
    void proposedSaveNames_data();
    void proposedSaveNames();
    void excelProposalIsSafe();
    void excelDialogRequest();
    void ossDialogRequest();
    void cancellation_data();
    void cancellation();
    void savingReplacesTheFile();
    void failedWriteIsReportedAndLeavesNothing();
    void fullDiskKeepsWhatWasThere_data();
    void fullDiskKeepsWhatWasThere();
};

void TestFilesSavers::safeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // Both kinds of slash separate path parts on every platform, so only the part after the last
    // one is kept: "报告?.pdf", whose question mark then becomes an underscore.
    QTest::newRow("both slashes and ?") << "C:\\docs/2024\\报告?.pdf"
                                        << "报告_.pdf";
    // Each reserved character gets its own underscore. The colon is replaced like the rest and
    // does not cut the name as a slash would.
    QTest::newRow("reserved characters") << "a<b>c:d\"e|f*g.txt"
                                         << "a_b_c_d_e_f_g.txt";
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01.txt") << "a_b_c_.txt";
    QTest::newRow("trimmed") << "  合同.docx  "
                             << "合同.docx";
    // A name with nothing usable left falls back to "下载文件", so the result is never empty.
    QTest::newRow("blank") << "   "
                           << "下载文件";
    QTest::newRow("empty") << ""
                           << "下载文件";
    // The last part "..", like "." below, would name a folder and not a file, so it also gets the
    // fallback.
    QTest::newRow("dot dot last part") << "files/.."
                                       << "下载文件";
    QTest::newRow("dot") << "."
                         << "下载文件";
    // The part after the last slash is empty; the folder's name is not used in its place.
    QTest::newRow("trailing slash") << "folder/"
                                    << "下载文件";
}

void TestFilesSavers::safeFileNames()
{
    QFETCH(QString, name);
    QTEST(desktopSafeFileName(name), "safe");
}

void TestFilesSavers::proposedSaveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");
    // Windows reserves these device names in either case and with an extension too, so a file
    // can't simply be saved under them. An underscore in front makes an ordinary name.
    QTest::newRow("device") << "CON"
                            << "_CON";
    QTest::newRow("device lower case") << "con"
                                       << "_con";
    QTest::newRow("device with extension") << "nul.txt"
                                           << "_nul.txt";
    QTest::newRow("port with extension") << "COM1.pdf"
                                         << "_COM1.pdf";
    QTest::newRow("printer port, two extensions") << "lpt9.tar.gz"
                                                  << "_lpt9.tar.gz";
    // Spaces between the device name and the dot don't stop Windows from seeing the device, so
    // they are ignored in the check but kept in the result.
    QTest::newRow("device before spaces") << "Aux .txt"
                                          << "_Aux .txt";
    QTest::newRow("device as the last path part") << "files/prn.docx"
                                                  << "_prn.docx";
    // Windows also takes the superscript digits for port numbers, so U+00B2 counts as a 2 here.
    QTest::newRow("superscript port") << QStringLiteral("com\u00B2.log") << QStringLiteral("_com\u00B2.log");
    // Only a single digit from 1 to 9 makes a port, so this name and the next must come through
    // unchanged.
    QTest::newRow("port ten is a name") << "COM10.pdf"
                                        << "COM10.pdf";
    QTest::newRow("port zero is a name") << "LPT0.pdf"
                                         << "LPT0.pdf";
    QTest::newRow("device as a prefix is a name") << "CONSOLE.txt"
                                                  << "CONSOLE.txt";
    // The check looks at the text before the first dot, here "report"; a device name in the
    // extension does no harm.
    QTest::newRow("device after the first dot is a name") << "report.con"
                                                          << "report.con";
    // Windows drops dots and spaces at the end of a name, so they are cut beforehand and the
    // proposed name equals the one on disk.
    QTest::newRow("trailing dot") << "报告.pdf."
                                  << "报告.pdf";
    QTest::newRow("trailing dots and spaces") << "报告.pdf . ."
                                              << "报告.pdf";
    QTest::newRow("dots only") << "..."
                               << "下载文件";
    // U+202E shows the text after it from right to left, so this name would appear as
    // "invoiceexe.pdf". Direction marks are removed, not replaced by an underscore.
    QTest::newRow("right-to-left override")
        << QStringLiteral("invoice\u202Efdp.exe") << QStringLiteral("invoicefdp.exe");
    QTest::newRow("bidi isolates and marks")
        << QStringLiteral("\u2067a\u200Fb\u2069\u200E\u061C.txt\u202C") << QStringLiteral("ab.txt");
    // The name is joined from pieces because a \x escape takes every hex digit that follows:
    // "\x7Fb" would be one character, not two.
    QTest::newRow("delete and C1 controls")
        << QStringLiteral("a") + QChar(0x7F) + QStringLiteral("b") + QChar(0x85) + QStringLiteral("c.txt")
        << "a_b_c.txt";
    QTest::newRow("Windows characters") << "a<b>c:d\"e|f?g*h.txt"
                                        << "a_b_c_d_e_f_g_h.txt";
    // 304 UTF-16 units go in and the limit is 200. The four of ".pdf" are kept, which leaves 196
    // for the stem.
    QTest::newRow("long, extension kept") << QString(300, QLatin1Char('a')) + QStringLiteral(".pdf")
                                          << QString(196, QLatin1Char('a')) + QStringLiteral(".pdf");
    // Here the byte limit bites first: U+5408 takes 3 bytes in UTF-8, so 83 of them and ".xlsx"
    // make 249 + 5 = 254 bytes, and one more would make 257, over 255.
    QTest::newRow("long Chinese name") << QString(250, QChar(0x5408)) + QStringLiteral(".xlsx")
                                       << QString(83, QChar(0x5408)) + QStringLiteral(".xlsx");
    // One such character is 2 UTF-16 units and 4 UTF-8 bytes. In the next row 190 + 2 * 2 + 5 =
    // 199 units; a 200th would fit only half a pair, so it stays unused.
    const QString face = QStringLiteral("\U0001F600");
    QTest::newRow("long, a surrogate pair not split")
        << QString(190, QLatin1Char('a')) + face.repeated(10) + QStringLiteral(".docx")
        << QString(190, QLatin1Char('a')) + face.repeated(2) + QStringLiteral(".docx");
    // 62 * 4 + 5 = 253 bytes, and a 63rd would give 257. In UTF-16 units the result is only 129,
    // far below that limit.
    QTest::newRow("long, within the bytes of Linux")
        << face.repeated(150) + QStringLiteral(".docx") << face.repeated(62) + QStringLiteral(".docx");
    QTest::newRow("long without extension")
        << QString(250, QLatin1Char('b')) << QString(200, QLatin1Char('b'));
    // The extension alone is longer than the limit, so it can't be kept whole and the name is cut
    // at 200 units like one without an extension.
    QTest::newRow("long extension only") << QStringLiteral("a.") + QString(250, QLatin1Char('x'))
                                         << QStringLiteral("a.") + QString(198, QLatin1Char('x'));
    // Cutting 202 units to 200 leaves "b" and 199 spaces, so the end has to be trimmed again after
    // the cut.
    QTest::newRow("long, cut before trailing spaces")
        << QStringLiteral("b") + QString(199, QLatin1Char(' ')) + QStringLiteral("cc") << QStringLiteral("b");
    // Before the cut the stem ends in "x" and is no device. The cut and the trim leave "COM1", so
    // the device check has to come after both.
    QTest::newRow("long, cut to a device name")
        << QStringLiteral("COM1") + QString(250, QLatin1Char(' ')) + QStringLiteral("x")
        << QStringLiteral("_COM1");
    // The cut leaves "lpt2" and 192 spaces before ".pdf", which is a device again. The underscore
    // would make 201 units, so one more space goes: 5 + 191 + 4 = 200.
    QTest::newRow("long, cut to a device name before the extension")
        << QStringLiteral("lpt2") + QString(200, QLatin1Char(' ')) + QStringLiteral("x.pdf")
        << QStringLiteral("_lpt2") + QString(191, QLatin1Char(' ')) + QStringLiteral(".pdf");
    QTest::newRow("long device name") << QStringLiteral("nul.") + QString(250, QLatin1Char('x'))
                                      << QStringLiteral("_nul.") + QString(195, QLatin1Char('x'));
}

// The saver proposes the safe name and writes where the dialog answers with it.
void TestFilesSavers::proposedSaveNames()
{
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    // 248 + 7 is exactly 255, so a name of 248 bytes still fits. The long Chinese name has 254
    // bytes and would need 261.
    if (runningUnderWine() && proposed.toUtf8().size() > 248) {
        // wine keeps the name in UTF-8 on the Linux file system, where QSaveFile's temporary name on
        // Windows (the name and 7 characters more) passes 255 bytes; Windows allows 255 UTF-16 units.
        QSKIP("the save's temporary name passes 255 UTF-8 bytes on wine's Linux file system");
    }
    QTemporaryDir dir;
    auto requests = std::make_shared<QList<DesktopSaveDialogRequest>>();
    // Unlike FakeSaveDialog, this chooser builds its answer from the request, so the proposed name
    // itself has to work as a file name on the system running the test.
    const DesktopSaveLocationChooser chooser = [requests, &dir](DesktopSaveDialogRequest request) {
        requests->append(request);
        return answer(dir.filePath(request.proposedName));
    };
    const auto outcome = awaitOutcome(saveDesktopOssFile(
        QByteArray("x"), name, [] { return false; }, chooser));
    // On failure QCOMPARE returns from the test, so front() is not reached with an empty list.
    QCOMPARE(requests->size(), 1);
    QCOMPARE(requests->front().proposedName, proposed);
    // Checks the expected column itself, so a new row can't ask for a name beyond either limit.
    QVERIFY(proposed.size() <= 200 && proposed.toUtf8().size() <= 255);
    // Cleaning a proposed name a second time must change nothing; otherwise a second pass could
    // add another underscore or cut further.
    QCOMPARE(desktopSafeFileName(proposed), proposed);
    QCOMPARE(outcome.value, std::optional<bool>(true));
    // The list must hold this one name, so a temporary file left by the save would fail the test
    // too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{proposed});
}

// The export's name goes through the same rule: a device name is no device once the time follows
// it, a long list name is cut before ".xlsx", a disguising mark is dropped.
void TestFilesSavers::excelProposalIsSafe()
{
    // The 13 digits are the time in milliseconds. In the long case the cut takes the time away as
    // well: 83 * 3 + 5 = 254 bytes leave no room for it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("CON"), QStringLiteral("^CON_\\d{13}\\.xlsx$")},
        {QString(300, QChar(0x5217)), QStringLiteral("^\u5217{83}\\.xlsx$")},
        {QStringLiteral("\u202E\u8868"), QStringLiteral("^\u8868_\\d{13}\\.xlsx$")}};
    for (const auto &[listName, pattern] : cases) {
        // No path is set, so the dialog answers as if the user had cancelled: the request is
        // recorded and nothing is written.
        FakeSaveDialog dialog;
        awaitOutcome(saveDesktopExcelExport(QByteArray("PK"), listName, {}, dialog.chooser()));
        QCOMPARE(dialog.requests->size(), 1);
        const QString proposed = dialog.requests->front().proposedName;
        QVERIFY2(QRegularExpression(pattern).match(proposed).hasMatch(), qPrintable(proposed));
    }
}

void TestFilesSavers::excelDialogRequest()
{
    FakeSaveDialog dialog;
    const auto outcome = awaitOutcome(saveDesktopReimbursementExport(QByteArray("PK"), {}, dialog.chooser()));
    // A user who cancels gives the value false, not an error.
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QCOMPARE(dialog.requests->size(), 1);
    const DesktopSaveDialogRequest request = dialog.requests->front();
    QCOMPARE(request.title, QStringLiteral("保存报销申请"));
    QVERIFY2(QRegularExpression(QStringLiteral("^报销申请_\\d{13}\\.xlsx$"))
                 .match(request.proposedName)
                 .hasMatch(),
             qPrintable(request.proposedName));
    QCOMPARE(request.allowedExtensions, std::optional<QStringList>(QStringList{QStringLiteral("xlsx")}));
    // With the time passed in, the whole name can be compared; above, the saver takes the time
    // itself and only a pattern can match.
    QCOMPARE(desktopExcelExportFileName(QStringLiteral("供应商"), 1717171717171),
             QStringLiteral("供应商_1717171717171.xlsx"));
}

void TestFilesSavers::ossDialogRequest()
{
    FakeSaveDialog dialog;
    awaitOutcome(saveDesktopOssFile(
        QByteArray("x"), QStringLiteral("C:\\tmp\\合同:v2.pdf"), [] { return false; }, dialog.chooser()));
    QCOMPARE(dialog.requests->size(), 1);
    QCOMPARE(dialog.requests->front().title, QStringLiteral("保存文件"));
    QCOMPARE(dialog.requests->front().proposedName, QStringLiteral("合同_v2.pdf"));
    // An empty optional means no filter on extensions, where the Excel export allows only "xlsx".
    QVERIFY(!dialog.requests->front().allowedExtensions);
}

void TestFilesSavers::cancellation_data()
{
    // The dialogs column counts the requests of one saver; the test runs two and doubles it.
    QTest::addColumn<bool>("cancelledBefore");
    QTest::addColumn<bool>("cancelledWhileOpen");
    QTest::addColumn<bool>("userCancels");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancelled before") << true << false << false << 0 << false;
    // The dialog does answer with a path here, so the saver has to ask the cancel query again
    // after the dialog and before it writes.
    QTest::newRow("cancelled while the dialog was open") << false << true << false << 1 << false;
    QTest::newRow("user cancels the dialog") << false << false << true << 1 << false;
    QTest::newRow("saved") << false << false << false << 1 << true;
}

void TestFilesSavers::cancellation()
{
    QFETCH(bool, cancelledBefore);
    QFETCH(bool, cancelledWhileOpen);
    QFETCH(bool, userCancels);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.xlsx"));
    auto cancelled = std::make_shared<bool>(cancelledBefore);
    FakeSaveDialog dialog;
    if (!userCancels) {
        dialog.path = target;
    }
    if (cancelledWhileOpen) {
        dialog.whileOpen = [cancelled] { *cancelled = true; };
    }
    // Both savers go through the same row. The flag is put back at the end of each pass: left true
    // by whileOpen, it would stop the second saver before its dialog, and the count would be 1,
    // not 2.
    for (int saver = 0; saver < 2; ++saver) {
        // Without this, the file saved by the first saver would pass for the second one's.
        QFile::remove(target);
        const DesktopCancelQuery isCancelled = [cancelled] { return *cancelled; };
        const auto outcome =
            saver == 0 ? awaitOutcome(saveDesktopExcelExport(QByteArray("book"), QStringLiteral("付款"),
                                                             isCancelled, dialog.chooser()))
                       : awaitOutcome(saveDesktopOssFile(QByteArray("book"), QStringLiteral("a.bin"),
                                                         isCancelled, dialog.chooser()));
        QVERIFY(!outcome.error);
        QTEST(outcome.value.value_or(false), "written");
        QFETCH(bool, written);
        QCOMPARE(QFile::exists(target), written);
        *cancelled = cancelledBefore;
    }
    QFETCH(int, dialogs);
    QCOMPARE(dialog.requests->size(), dialogs * 2);
}

void TestFilesSavers::savingReplacesTheFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("付款.xlsx"));
    // Longer than the new contents, so an overwrite that kept the old tail would show in the
    // comparison.
    writeFile(target, QByteArray("old contents that are longer"));
    FakeSaveDialog dialog;
    dialog.path = target;
    const auto outcome =
        awaitOutcome(saveDesktopExcelExport(QByteArray("new"), QStringLiteral("付款"), {}, dialog.chooser()));
    QCOMPARE(outcome.value, std::optional<bool>(true));
    QCOMPARE(readSavedFile(target), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("付款.xlsx")});
}

void TestFilesSavers::failedWriteIsReportedAndLeavesNothing()
{
    QTemporaryDir dir;
    // Neither parent folder exists. The save must fail without creating them, which the listing of
    // the whole folder checks below.
    const QString target = dir.filePath(QStringLiteral("missing/folder/out.xlsx"));
    FakeSaveDialog dialog;
    dialog.path = target;
    const auto outcome = awaitOutcome(
        saveDesktopExcelExport(QByteArray("book"), QStringLiteral("付款"), {}, dialog.chooser()));
    QVERIFY(!outcome.value);
    QVERIFY_THROWS_EXCEPTION(FileSystemError, std::rethrow_exception(outcome.error));
    QCOMPARE(failureMessage(outcome.error),
             QStringLiteral("文件保存失败：无法在所选位置创建文件，请检查文件夹和写入权限"));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // A folder where the file should go: the folder stays as it was.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    writeFile(folder + QStringLiteral("/keep.txt"), QByteArray("keep"));
    // Takes effect because chooser() is called again below and copies the path anew.
    dialog.path = folder;
    const auto onFolder = awaitOutcome(saveDesktopOssFile(
        QByteArray("x"), QStringLiteral("a"), [] { return false; }, dialog.chooser()));
    QVERIFY(!onFolder.value);
    QVERIFY(onFolder.error);
    QCOMPARE(readSavedFile(folder + QStringLiteral("/keep.txt")), QByteArray("keep"));
    // Lists files only, so the folder "taken" doesn't appear but a temporary file left beside it
    // would.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A write cut short (a full disk; here a file size limit) fails in the application's words and
// leaves under the chosen name what was there before: the old file, or none.
void TestFilesSavers::fullDiskKeepsWhatWasThere_data()
{
    // Empty bytes mean that no file is written beforehand, not that an empty one is.
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("a new file") << QByteArray();
    QTest::newRow("a file replaced") << QByteArray("old workbook");
}

void TestFilesSavers::fullDiskKeepsWhatWasThere()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("项目立项.xlsx"));
    if (!before.isEmpty()) {
        writeFile(target, before);
    }
    FakeSaveDialog dialog;
    dialog.path = target;
    // Declared outside the block so that the result outlives the limit object. The limit then
    // covers the save alone, not the old file written before or the checks after.
    Outcome<bool> outcome;
    {
        // The save is 256 * 1024 = 262144 bytes, 64 times the limit, so it can't complete, while
        // the 12 bytes of the old file stay well below it.
        const FileSizeLimit limit(4096);
        if (!limit.held()) {
            QSKIP("no file size limit on this system");
        }
        outcome = awaitOutcome(saveDesktopExcelExport(QByteArray(256 * 1024, 'x'), QStringLiteral("项目立项"),
                                                      {}, dialog.chooser()));
    }
    QVERIFY(outcome.done && !outcome.value);
    QVERIFY_THROWS_EXCEPTION(FileSystemError, std::rethrow_exception(outcome.error));
    QCOMPARE(failureMessage(outcome.error),
             QStringLiteral("文件保存失败：写入所选文件失败，请检查磁盘空间后重试"));
    // Folders are listed as well as files, so anything visible that the failed save left would
    // show.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (before.isEmpty()) {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left, QStringList{QStringLiteral("项目立项.xlsx")});
        QCOMPARE(readSavedFile(target), before);
    }
}

// A Q_OBJECT class declared in a .cpp file needs its .moc included in that same file, after the
// class; without it the test doesn't link.
APP_TEST_MAIN(TestFilesSavers)
#include "test_files_savers.moc"
