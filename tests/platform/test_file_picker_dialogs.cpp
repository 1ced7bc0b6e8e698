/*
 * Runs the real file choosers against Qt's own file dialog and answers it as a user would. Each
 * test starts a chooser without waiting for it, has its result recorded in a shared outcome, finds
 * the visible dialog, then accepts, rejects or deletes it and waits until the outcome is done. The
 * outcome has two levels: the outer value says that the chooser finished without an error, the
 * inner one whether something was chosen. The last two tests read the dialog's file list through
 * its proxy model, to check language, formats and column widths.
 */
#include "platform/file_dialogs.h"
#include "shell/app/desktop_qt_translations.h"

#include "open_file_dialog.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QFileSystemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// caller carries on. The file is flushed and closed when the function returns, before a dialog
// reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using ChosenFiles = Outcome<std::optional<QList<DesktopSystemFile>>>;

// The chooser open on the folder; null when it did not open.
QFileDialog *openChooserOn(const QString &folder, const std::shared_ptr<ChosenFiles> &outcome)
{
    // Starts the chooser and comes straight back. Awaiting it here would block, as it finishes
    // only once the dialog has been answered.
    recordOutcome(systemFileChooser()(DesktopFileChooserRequest{}), outcome);
    QFileDialog *dialog = openFileDialog();
    if (dialog) {
        dialog->setDirectory(folder);
    }
    return dialog;
}

// The file model under the dialog's list (the list shows it through the dialog's proxy).
QFileSystemModel *fileListOf(QFileDialog *dialog)
{
    // Rows and columns belong to two models. An index from the file model must go through the
    // proxy's mapFromSource before its cells are read as the list shows them.
    QAbstractProxyModel *proxy = dialog->proxyModel();
    return proxy ? qobject_cast<QFileSystemModel *>(proxy->sourceModel()) : nullptr;
}

} // namespace

class TestFilePickerDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void openDialogGivesPathsNamesAndSizes();
    void cancelledOpenDialogGivesNothing();
    void saveDialogProposesTheName();
    void dialogClosedWithItsWindowCountsAsCancelled();
    void fileListSpeaksTheInterfaceLanguage();
    void fileListTypesAreChinese();
};

void TestFilePickerDialogs::openDialogGivesPathsNamesAndSizes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("清单.xlsx"));
    writeFile(path, QByteArray(1234, 'x'));
    // Shared between the test and the recording side, because the result is written later, from
    // the event loop.
    auto outcome = std::make_shared<Outcome<std::optional<QList<DesktopSystemFile>>>>();
    recordOutcome(systemFileChooser()(
                      DesktopFileChooserRequest{QStringList{QStringLiteral("xls"), QStringLiteral("xlsx")}}),
                  outcome);
    QFileDialog *dialog = openFileDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The two extensions become a single filter with a pattern for each, not two filters to switch
    // between.
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("(*.xls *.xlsx)")});
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    // QFileDialog's own accept (reached through QDialog's) checks the selection like the Open button.
    static_cast<QDialog *>(dialog)->accept();
    // Accepting closes the dialog, but the chooser's task may complete only when events are
    // processed, so the result is waited for.
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // Both levels are checked before the double dereference below: a finished task, and a choice
    // that was not cancelled.
    QVERIFY2(outcome->value && *outcome->value, qPrintable(failureMessage(outcome->error)));
    const QList<DesktopSystemFile> files = **outcome->value;
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.front().path, path);
    QCOMPARE(files.front().name, QStringLiteral("清单.xlsx"));
    QCOMPARE(files.front().size, qint64(1234));
}

// Rejecting the dialog is not an error: the task finishes with a value, and that value is an empty
// optional.
void TestFilePickerDialogs::cancelledOpenDialogGivesNothing()
{
    auto outcome = std::make_shared<Outcome<std::optional<QList<DesktopSystemFile>>>>();
    recordOutcome(systemFileChooser()(DesktopFileChooserRequest{}), outcome);
    QFileDialog *dialog = openFileDialog();
    QVERIFY(dialog);
    // A request without extensions must not produce a list of filters. None at all or a single one
    // is accepted.
    QVERIFY(dialog->nameFilters().size() <= 1);
    dialog->reject();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(outcome->value);
    QVERIFY(!*outcome->value);
}

void TestFilePickerDialogs::saveDialogProposesTheName()
{
    QTemporaryDir dir;
    auto outcome = std::make_shared<Outcome<std::optional<QString>>>();
    recordOutcome(systemSaveLocationChooser()(DesktopSaveDialogRequest{
                      QStringLiteral("保存付款"), QStringLiteral("付款_1717171717171.xlsx"),
                      QStringList{QStringLiteral("xlsx")}}),
                  outcome);
    QFileDialog *dialog = openFileDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("保存付款"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("(*.xlsx)")});
    // value(0) gives an empty string if nothing is selected, so a missing proposal fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
             QStringLiteral("付款_1717171717171.xlsx"));
    // Moves to an empty temporary folder, where no file of this name exists. Otherwise accepting
    // could bring up the question about overwriting and the dialog would stay open.
    dialog->setDirectory(dir.path());
    // Selected again after the folder change, so that the name is taken in the new folder, as the
    // path checked below requires.
    dialog->selectFile(QStringLiteral("付款_1717171717171.xlsx"));
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY2(outcome->value && *outcome->value, qPrintable(failureMessage(outcome->error)));
    QCOMPARE(**outcome->value, dir.filePath(QStringLiteral("付款_1717171717171.xlsx")));
}

// A dialog can disappear without being accepted or rejected, for example when its parent window is
// destroyed. The chooser must still finish, with an empty choice, or its caller would wait
// forever.
void TestFilePickerDialogs::dialogClosedWithItsWindowCountsAsCancelled()
{
    auto outcome = std::make_shared<Outcome<std::optional<QString>>>();
    recordOutcome(systemSaveLocationChooser()(
                      DesktopSaveDialogRequest{QStringLiteral("保存文件"), QStringLiteral("a.pdf"), {}}),
                  outcome);
    QFileDialog *dialog = openFileDialog();
    QVERIFY(dialog);
    // The pointer is dangling from here on, so only the outcome is used afterwards.
    delete dialog;
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(outcome->value);
    QVERIFY(!*outcome->value);
}

// The system's locale may be English or C: the list still shows Chinese dates.
void TestFilePickerDialogs::fileListSpeaksTheInterfaceLanguage()
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    // A default-constructed QLocale copies the current default, so this has to come before
    // setDefault to have something to restore.
    const QLocale before;
    // Set before the chooser opens, so the dialog is created with the Chinese locale already in
    // force.
    QLocale::setDefault(chinese);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("报价.xlsx"));
    writeFile(path, QByteArray(2048, 'x'));
    const QDateTime modified(QDate(2026, 12, 17), QTime(14, 30));
    {
        // The inner scope closes the file before the dialog looks at it. Setting the time needs an
        // open file, and it comes after the content was written, since writing changes the time as
        // well.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    auto outcome = std::make_shared<ChosenFiles>();
    QFileDialog *dialog = openChooserOn(dir.path(), outcome);
    QFileSystemModel *files = dialog ? fileListOf(dialog) : nullptr;
    QVERIFY(files);
    QAbstractProxyModel *proxy = dialog->proxyModel();
    // The file model reads folders in the background. Polling covers both the row appearing and
    // its time being loaded.
    QTRY_VERIFY(files->index(path).isValid() && files->lastModified(files->index(path)) == modified);
    const QModelIndex name = proxy->mapFromSource(files->index(path));
    // In Qt's file list column 0 is the name, 1 the size, 2 the type and 3 the date.
    const QString date = name.siblingAtColumn(3).data().toString();
    QCOMPARE(date, chinese.toString(modified, QLocale::ShortFormat));
    // The file is dated in December so that an English month name would show up here.
    QVERIFY2(!date.contains(QStringLiteral("Dec")), qPrintable(date));
    // 2048 bytes in the traditional format count 1024 to the kB, so this is 2 kB with two
    // decimals.
    QCOMPARE(name.siblingAtColumn(1).data().toString(),
             chinese.formattedDataSize(2048, 2, QLocale::DataSizeTraditionalFormat));
    // Gives the dialog time to paint before the picture is taken.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("file-dialog-chinese-dates.png")));
    dialog->reject();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The default locale applies to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(before);
}

// With the client's translations, the type column says 文件夹 for a folder, never Qt's English word.
void TestFilePickerDialogs::fileListTypesAreChinese()
{
    // Installed on the application before the dialog exists, so its texts are looked up in Chinese
    // from the start.
    QVERIFY2(DesktopQtTranslations::install(*qApp), "qt6-translations-l10n is not installed");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("合同")));
    const QString path = dir.filePath(QStringLiteral("报价.xlsx"));
    writeFile(path, QByteArray(3 * 1024, 'x'));
    const QString text = dir.filePath(QStringLiteral("说明.txt"));
    writeFile(text, QByteArray(500, 'x'));
    auto outcome = std::make_shared<ChosenFiles>();
    QFileDialog *dialog = openChooserOn(dir.path(), outcome);
    QFileSystemModel *files = dialog ? fileListOf(dialog) : nullptr;
    QVERIFY(files);
    QAbstractProxyModel *proxy = dialog->proxyModel();
    const QModelIndex folder = files->index(dir.filePath(QStringLiteral("合同")));
    QTRY_VERIFY(folder.isValid() && files->index(path).isValid() && files->index(text).isValid());
    // The type is filled in by the background reading too and may arrive after the row itself,
    // hence another polling check.
    QTRY_COMPARE(proxy->mapFromSource(folder).siblingAtColumn(2).data().toString(), QStringLiteral("文件夹"));
    // Lists English type words together with the units KiB and bytes. The 500-byte text file is
    // there to catch the second unit.
    const QRegularExpression english(QStringLiteral("Folder|File|Unknown|KiB|bytes"));
    for (const QString &shown : {path, text}) {
        const QModelIndex row = proxy->mapFromSource(files->index(shown));
        const QString type = row.siblingAtColumn(2).data().toString();
        QVERIFY2(!type.contains(english), qPrintable(type));
        QVERIFY2(!row.siblingAtColumn(1).data().toString().contains(english),
                 qPrintable(row.siblingAtColumn(1).data().toString()));
    }
    // 3 * 1024 = 3072 bytes, divided by 1024 and given two decimals.
    QCOMPARE(proxy->mapFromSource(files->index(path)).siblingAtColumn(1).data().toString(),
             QStringLiteral("3.00 kB"));
    QCOMPARE(proxy->headerData(2, Qt::Horizontal).toString(), QStringLiteral("类型"));
    // Size, type and date show whole, the columns side by side without scrolling.
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(list);
    const QHeaderView *header = list->header();
    const QFontMetrics metrics(list->font());
    for (const QModelIndex &shown : {folder, files->index(path), files->index(text)}) {
        const QModelIndex row = proxy->mapFromSource(shown);
        // Column 0, the name, is left out: names can be any length and may be cut. The other three
        // must show whole.
        for (int column = 1; column < 4; ++column) {
            const QString cell = row.siblingAtColumn(column).data().toString();
            // The text width plus 8 pixels of room must fit in the column, because a view shortens
            // text that does not fit. On failure the message gives the text, its width and the
            // column's width.
            QVERIFY2(metrics.horizontalAdvance(cell) + 8 <= header->sectionSize(column),
                     qPrintable(QStringLiteral("%1: %2 in %3")
                                    .arg(cell)
                                    .arg(metrics.horizontalAdvance(cell))
                                    .arg(header->sectionSize(column))));
        }
    }
    // The header's length is the sum of its columns. If it is no wider than the viewport, there is
    // nothing to scroll sideways. It is polled because the layout may still be settling.
    QTRY_VERIFY(header->length() <= list->viewport()->width());
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("file-dialog-chinese-types.png")));
    dialog->reject();
    // Lets the chooser's task finish inside the test, so nothing is left running when the
    // temporary folder goes.
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

APP_TEST_MAIN(TestFilePickerDialogs)
#include "test_file_picker_dialogs.moc"
