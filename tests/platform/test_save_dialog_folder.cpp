/*
 * Runs the system save dialog twice for each data row and checks which folder it opens in. The
 * first dialog is sent to a temporary folder and accepted; the second has to open in that folder
 * and is then rejected. The remembered folder lasts as long as the process, so the rows depend on
 * their order, and the documents folder is checked in the first one alone.
 */
#include "platform/file_dialogs.h"

#include "open_file_dialog.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <memory>

namespace {

QString documentsOrHome()
{
    // Falls back to the home folder when the documents location is unset or is not an existing
    // directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString canonical(const QString &path)
{
    // Resolves links, so that two spellings of one folder compare equal; a path that does not
    // exist gives an empty string.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// The save dialog opens in the user's documents, then in the folder the user last saved to, never in
// the working folder.
class TestSaveDialogFolder final : public QObject
{
    Q_OBJECT

private slots:
    void opensInDocumentsThenTheLastFolder_data();
    void opensInDocumentsThenTheLastFolder();
};

void TestSaveDialogFolder::opensInDocumentsThenTheLastFolder_data()
{
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("export") << QStringList{QStringLiteral("xlsx")};
    QTest::newRow("any file") << QStringList{};
}

void TestSaveDialogFolder::opensInDocumentsThenTheLastFolder()
{
    QFETCH(QStringList, extensions);
    // Static, since the function is called anew for each row: by the second row a folder has
    // already been saved to.
    static bool first = true;
    QTemporaryDir working;
    QTemporaryDir chosen;
    QVERIFY(QDir::setCurrent(working.path()));
    const std::optional<QStringList> allowed =
        extensions.isEmpty() ? std::nullopt : std::optional<QStringList>(extensions);
    const QString name = QStringLiteral("项目_1717171717171.") +
                         (extensions.isEmpty() ? QStringLiteral("pdf") : extensions.front());

    auto outcome = std::make_shared<Outcome<std::optional<QString>>>();
    // Recorded, not awaited: the answer comes once the dialog closes, which happens further down
    // in this function.
    recordOutcome(
        systemSaveLocationChooser()(DesktopSaveDialogRequest{QStringLiteral("保存项目"), name, allowed}),
        outcome);
    QFileDialog *dialog = openFileDialog();
    QVERIFY(dialog);
    QVERIFY(canonical(dialog->directory().absolutePath()) != canonical(working.path()));
    if (first) {
        QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(documentsOrHome()));
        first = false;
    }
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), name);
    dialog->setDirectory(chosen.path());
    dialog->selectFile(name);
    // QFileDialog declares accept() protected; through QDialog it is public, and the virtual call
    // still reaches QFileDialog's own.
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(outcome->value && *outcome->value);
    QCOMPARE(**outcome->value, chosen.filePath(name));

    // The next dialog of the process opens where the user saved.
    auto again = std::make_shared<Outcome<std::optional<QString>>>();
    recordOutcome(
        systemSaveLocationChooser()(DesktopSaveDialogRequest{QStringLiteral("保存项目"), name, allowed}),
        again);
    dialog = openFileDialog();
    QVERIFY(dialog);
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(chosen.path()));
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), name);
    dialog->reject();
    QVERIFY(waitUntil([&] { return again->done; }));
    // Cancelling is an answer without a path: the outer optional is filled, the inner one is
    // empty.
    QVERIFY(again->value && !*again->value);
}

APP_TEST_MAIN(TestSaveDialogFolder)
#include "test_save_dialog_folder.moc"
