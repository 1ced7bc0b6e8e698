/*
 * Brings the directory pages, the dictionary page and their forms into chosen states and saves
 * each window as a PNG. Data tables supply the kind of page, the record and the step to take, and
 * one test body per table turns such a row into a picture. Every test has its own world, and
 * lists, lookups or dialogs that arrive later are waited for before the capture. The dictionary
 * page is reached by a separate way of opening, as it shows types and their data side by side.
 */
#include "kit/forms/desktop_text_input.h"
#include "system_directory_page_world.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using ShotKind = SystemDirectoryKind;

bool saveDirectoryScreen(QWidget *widget, const QString &name)
{
    // Gives queued layout and paint events 120 ms of event loop before the window is captured.
    QTest::qWait(120);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The directory pages, the dictionary page and their dialogs as users meet them.
class TestSystemDirectoryScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void dictionary();
    void dictionaryWithoutTypes();
    void forms_data();
    void forms();
    void deleteQuestion();
    void exportRunning();
};

void TestSystemDirectoryScreenshot::pages_data()
{
    // The kind travels as an int and is cast back in the test, so the enum needs no metatype
    // declaration for the data table.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("name");
    QTest::newRow("departments") << int(ShotKind::departments) << 1500
                                 << QStringLiteral("system-departments");
    QTest::newRow("posts") << int(ShotKind::posts) << 1500 << QStringLiteral("system-posts");
    // Repeats the posts page at 860 instead of 1500, to picture the layout with little width.
    QTest::newRow("posts narrow") << int(ShotKind::posts) << 860 << QStringLiteral("system-posts-narrow");
    QTest::newRow("notices") << int(ShotKind::notices) << 1500 << QStringLiteral("system-notices");
}

void TestSystemDirectoryScreenshot::pages()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(QString, name);
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(ShotKind(kind), width));
    // Each line reads as "if this kind, then its lookup is there". For departments both left sides
    // are true and the wait ends at once; for posts it lasts until the departments have a value,
    // for notices until the choices have one.
    QVERIFY(waitUntil([&] {
        return (ShotKind(kind) != ShotKind::posts || world.page->list()->departments().value()) &&
               (ShotKind(kind) != ShotKind::notices || world.page->list()->choices().value());
    }));
    // Comes after the wait, so that the page is built again with the lookups present.
    world.page->rebuild();
    QVERIFY(saveDirectoryScreen(world.page.get(), name));
}

void TestSystemDirectoryScreenshot::dictionary()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.openDictionary());
    const SystemDirectoryRecord *payments =
        world.controller(ShotKind::dictionaryTypes)->rowWithId(QStringLiteral("3"));
    world.dictionary->select(*payments);
    // Selecting a type fills the data panel later; three rows are what the sample holds for type
    // "3", so the count tells that its data has arrived.
    QVERIFY(waitUntil([&] { return world.rows(world.dictionary->dataPanel()).size() == 3; }));
    QVERIFY(saveDirectoryScreen(world.dictionary.get(), QStringLiteral("system-dictionary")));
}

// One world at a time: a fixture's session registry is the process's.
void TestSystemDirectoryScreenshot::dictionaryWithoutTypes()
{
    SystemDirectorySample empty = sampleSystemDirectory();
    // The types are removed before the world is built from the sample, so the page starts without
    // any.
    empty.directory.dictTypes.clear();
    SystemDirectoryPageWorld none(empty);
    DesktopSystemDictionaryPageInputs given;
    given.types = none.controller(ShotKind::dictionaryTypes);
    given.data = none.controller(ShotKind::dictionaryData);
    given.can = none.canOf(ShotKind::dictionaryTypes);
    // The page is assembled by hand here and kept in the world's own member. The inputs are moved
    // into it, so they must not be used afterwards.
    none.dictionary = std::make_unique<DesktopSystemDictionaryPage>(std::move(given));
    none.dictionary->resize(1600, 860);
    none.dictionary->show();
    // With no types there is no row to wait for, so the panel's restored flag marks the end of
    // loading.
    QVERIFY(waitUntil([&] { return none.dictionary->typesPanel()->isRestored(); }));
    QVERIFY(saveDirectoryScreen(none.dictionary.get(), QStringLiteral("system-dictionary-no-type")));
}

void TestSystemDirectoryScreenshot::forms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    // "refuse" saves the form as it is, "discard" types into the field and cancels.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    using K = ShotKind;
    // One entry per kind: the slug goes into row and picture names, the id is an existing record,
    // and the field is the input that the discard step types into.
    const struct
    {
        K kind;
        const char *slug;
        const char *id;
        const char *field;
    } kinds[] = {{K::departments, "dept", "101", "deptName"},
                 {K::posts, "post", "1", "postName"},
                 {K::dictionaryTypes, "dict-type", "3", "dictName"},
                 {K::dictionaryData, "dict-data", "5", "dictLabel"},
                 {K::notices, "notice", "1", "noticeTitle"}};
    // Five kinds with four rows each give twenty pictures. For "dept" the names run from
    // "system-dept-form-new" to "system-dept-form-discard". The new and refused rows leave the id
    // empty and so open a blank form; edit and discard open the stored record.
    for (const auto &kind : kinds) {
        const QString base = QStringLiteral("system-%1-form-").arg(QLatin1String(kind.slug));
        const QString id = QLatin1String(kind.id);
        const QString field = QLatin1String(kind.field);
        QTest::addRow("%s new", kind.slug)
            << int(kind.kind) << QString() << QString() << field << base + "new";
        QTest::addRow("%s edit", kind.slug) << int(kind.kind) << id << QString() << field << base + "edit";
        QTest::addRow("%s refused", kind.slug)
            << int(kind.kind) << QString() << "refuse" << field << base + "refused";
        QTest::addRow("%s discard", kind.slug)
            << int(kind.kind) << id << "discard" << field << base + "discard";
    }
}

void TestSystemDirectoryScreenshot::forms()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(QString, step);
    QFETCH(QString, name);
    SystemDirectoryPageWorld world;
    // Dictionary data belongs to one dictionary, so that dictionary is selected, and the selection
    // awaited without error, before the page opens.
    if (ShotKind(kind) == ShotKind::dictionaryData) {
        QVERIFY(!awaitOutcome(world.controller(ShotKind::dictionaryData)
                                  ->selectDictionary(QStringLiteral("erp_payment_method")))
                     .error);
    }
    QVERIFY(world.open(ShotKind(kind)));
    world.page->edit(id);
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("directory-form-dialog"));
    QVERIFY(dialog);
    // The dialog can be found before its fields are in place, so they are awaited separately; the
    // steps below and the picture depend on them.
    QVERIFY(waitUntil([&] { return world.find<QWidget>(QStringLiteral("directory-form-fields")); }));
    // An empty step matches neither branch, and the form is captured just as it opened.
    if (step == QLatin1String("refuse")) {
        dialog->confirmButton()->click();
        QVERIFY(waitUntil([&] {
            const auto *error = world.find<QLabel>(QStringLiteral("directory-form-dialog-error"));
            return error && error->isVisible();
        }));
    } else if (step == QLatin1String("discard")) {
        QFETCH(QString, field);
        auto *input = world.find<DesktopTextInput>(QStringLiteral("directory-%1-input").arg(field));
        QVERIFY(input);
        // One typed character makes the form differ from the record, which is what turns
        // cancelling into a question. The keys go to the inner editor, as a user's would.
        QTest::keyClicks(input->editor(), QStringLiteral("X"));
        dialog->cancelButton()->click();
        // The title is read from the same dialog pointer: the question takes over the form's
        // dialog instead of opening a second one.
        QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃未保存修改？"); }));
    }
    QVERIFY(saveDirectoryScreen(world.page.get(), name));
}

void TestSystemDirectoryScreenshot::deleteQuestion()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(ShotKind::departments));
    world.page->remove({QStringLiteral("103")});
    // The question is left unanswered, so the department is not deleted.
    QVERIFY(world.dialog(QStringLiteral("system-dept-page-delete-dialog")));
    QVERIFY(saveDirectoryScreen(world.page.get(), QStringLiteral("system-dept-delete")));
}

// The posts while the service builds the workbook: everything disabled, the button telling so.
void TestSystemDirectoryScreenshot::exportRunning()
{
    SystemDirectoryPageWorld world;
    // Set before the export is requested, so that the reply is held back long enough for the
    // exporting state to be seen and captured.
    world.f.service.fault("POST", "/system/post/export", Fault::delay(3000));
    QVERIFY(world.open(ShotKind::posts));
    // The posts' department lookup is awaited first, so the picture does not depend on whether it
    // came before the export.
    QVERIFY(waitUntil([&] { return bool(world.page->list()->departments().value()); }));
    world.page->exportList();
    QVERIFY(waitUntil([&] { return world.page->isExporting(); }));
    QVERIFY(saveDirectoryScreen(world.page.get(), QStringLiteral("system-posts-exporting")));
}

// The moc output below is needed because the Q_OBJECT class is defined in this source file.
APP_TEST_MAIN(TestSystemDirectoryScreenshot)
#include "test_system_directory_screenshot.moc"
