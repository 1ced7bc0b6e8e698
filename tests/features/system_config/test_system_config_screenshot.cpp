/*
 * Puts the parameter settings page into one visible state per test and saves the window as a PNG.
 * Each test builds its own world, opens it before touching the page, drives the page or a dialog,
 * and hands the page to one shared save helper. The checks cover reaching the state and a
 * successful save; how the picture looks is not asserted here. States that settle later are waited
 * for first, so that the picture shows them.
 */
#include "features/system_config/pages/desktop_system_config_form_fields.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "system_config_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveConfigScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 120 ms, so that layout and paint events still queued are handled
    // before the capture.
    QTest::qWait(120);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The parameter settings page and its dialogs as users meet them.
class TestSystemConfigScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void pageWithTicks();
    void noAccess();
    void formDialogs_data();
    void formDialogs();
    void deleteQuestion();
    void exportRunning();
    void failedWrite();
};

void TestSystemConfigScreenshot::pageWithTicks()
{
    SystemConfigPageWorld world(numberedSystemConfigs(27));
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("2"));
    world.page->toggleRow(QStringLiteral("3"));
    QVERIFY(saveConfigScreen(world.page.get(), QStringLiteral("system-config-page")));
}

void TestSystemConfigScreenshot::noAccess()
{
    SystemConfigPageWorld world;
    // The first of the five rights is withheld and the other four stay granted; the world must
    // still open, since the page itself shows the lack of access.
    QVERIFY(world.open(SystemConfigPageWorld::Rights{false, true, true, true, true}));
    QVERIFY(saveConfigScreen(world.page.get(), QStringLiteral("system-config-no-access")));
}

void TestSystemConfigScreenshot::formDialogs_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("name");
    // An empty id opens the form for a new record, while "4" opens an existing one. "edit" and
    // "refused" share that record and differ in what happens after opening.
    QTest::newRow("new") << QString() << false << QStringLiteral("system-config-form-new");
    QTest::newRow("edit") << QStringLiteral("4") << false << QStringLiteral("system-config-form-edit");
    QTest::newRow("refused") << QStringLiteral("4") << true << QStringLiteral("system-config-form-refused");
}

void TestSystemConfigScreenshot::formDialogs()
{
    QFETCH(QString, id);
    QFETCH(bool, refused);
    QFETCH(QString, name);
    SystemConfigPageWorld world;
    QVERIFY(world.open());
    world.page->openForm(id);
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    if (refused) {
        // Two spaces are text but hold no value, so confirming must bring up the failure line. The
        // capture waits until that line has text.
        fields->textInput("value")->setText(QStringLiteral("  "));
        dialog->confirmButton()->click();
        QVERIFY(waitUntil([&] {
            return !world.lineText(QStringLiteral("desktop-system-config-form-dialog-failure")).isEmpty();
        }));
    }
    QVERIFY(saveConfigScreen(world.page.get(), name));
}

void TestSystemConfigScreenshot::deleteQuestion()
{
    SystemConfigPageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.runOperation(QStringLiteral("4"), QStringLiteral("删除")));
    QVERIFY(world.deleteDialog());
    QVERIFY(saveConfigScreen(world.page.get(), QStringLiteral("system-config-delete")));
}

void TestSystemConfigScreenshot::exportRunning()
{
    SystemConfigPageWorld world(numberedSystemConfigs(25));
    QTemporaryDir folder;
    world.savePath = folder.filePath(QStringLiteral("parameters.xlsx"));
    // An unfinished result keeps the save open, so the export stays in its running state for the
    // picture. It has to be set before startExport().
    world.savePending = SharedResult<void>();
    QVERIFY(world.open());
    world.page->startExport();
    QVERIFY(waitUntil([&] { return world.saveDialogs == 1; }));
    QVERIFY(saveConfigScreen(world.page.get(), QStringLiteral("system-config-exporting")));
    // The run is brought to its end before the test returns: the folder is declared after the
    // world and is therefore destroyed first, along with the path being saved to.
    world.savePending->setDone();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
}

void TestSystemConfigScreenshot::failedWrite()
{
    SystemConfigPageWorld world;
    QTemporaryDir folder;
    // The "missing" subfolder is not created in the temporary folder, so writing the workbook
    // fails and the retry dialog appears.
    world.savePath = folder.filePath(QStringLiteral("missing/parameters.xlsx"));
    QVERIFY(world.open());
    world.page->startExport();
    QVERIFY(world.dialog(QStringLiteral("desktop-system-config-save-retry-dialog")));
    QVERIFY(saveConfigScreen(world.page.get(), QStringLiteral("system-config-save-failed")));
}

// The class with Q_OBJECT lives in this source file, so its moc output is included below, after
// the full class definition.
APP_TEST_MAIN(TestSystemConfigScreenshot)
#include "test_system_config_screenshot.moc"
