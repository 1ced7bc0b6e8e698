/*
 * Drives directory pages for departments, posts, notices and dictionaries as a user would, and
 * checks what they show and which requests they send. Each test builds its own
 * SystemDirectoryPageWorld, which holds the rights, the service replies and the page under test. A
 * test first refuses rights or sets replies, then opens a page, acts on it and compares rows,
 * texts or the last request. Loads and dialogs finish through the event loop, so results that
 * arrive later are awaited with waitUntil before they are compared. The deletion test runs once
 * per row of its data table.
 */
#include "core/async/completed_task.h"
#include "features/system_config/directory/pages/desktop_system_directory_form.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_side_layout.h"
#include "kit/list/desktop_list_tree_panel.h"
#include "kit/table/desktop_table_model.h"
#include "system_directory_page_world.h"

#include "support/row_actions.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using PageKind = SystemDirectoryKind;
using PageAction = SystemDirectoryAction;

// False means either that the button does not exist or that it is hidden, so a negated check
// accepts both. Visibility is taken relative to the world's root, so the root itself need not be
// on screen.
bool toolShown(const SystemDirectoryPageWorld &world, const char *part)
{
    const DesktopPlainButton *button = world.tool(QString::fromLatin1(part));
    return button && button->isVisibleTo(world.root());
}

} // namespace

// The deletion table stores the kind in a typed test column and reads it back with QFETCH, which
// goes through Qt's meta-type system. PageKind is only an alias, so this declaration covers it
// too.
Q_DECLARE_METATYPE(SystemDirectoryKind)

// The directory pages: what each kind shows by its rights, the departments' tree, the posts' sidebar,
// dictionary tags, notice labels, the drafts kept, exports and the dictionary page's coupling.
class TestDesktopSystemDirectoryPage final : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyPostsOfferNothingToChange();
    void withoutReadOnlyTheMessage();
    void departmentsAreAnOpenTree();
    void postsSidebar();
    void cellsOfEachKind();
    void draftsComeBackAndSearchApplies();
    void dictionaryPageCouplesItsPanels();
    void newDepartmentUnderARow();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row
    // that one adds, so the two names must change together.
    void aRowDeleteClosesItsQuestion_data();
    void aRowDeleteClosesItsQuestion();
    void exportSavesWithoutAWordOrTellsItsFailure();
};

// Refuses the four changing rights but leaves reading alone, so the rows must still load while the
// tools are gone. Granting the rights again on the open page must bring the tools back without
// reopening it.
void TestDesktopSystemDirectoryPage::readOnlyPostsOfferNothingToChange()
{
    SystemDirectoryPageWorld world;
    // The refusals come before open, so the page is built without these rights from the start.
    for (const PageAction action :
         {PageAction::create, PageAction::edit, PageAction::delete_, PageAction::export_}) {
        world.refuse(PageKind::posts, action);
    }
    QVERIFY(world.open(PageKind::posts));
    for (const char *part : {"create", "edit", "delete", "export"}) {
        QVERIFY2(!toolShown(world, part), part);
    }
    QCOMPARE(world.rows(), (QStringList{"1", "2", "3", "4"}));
    // With the rights to change and export refused, the table offers no checkboxes either.
    QVERIFY(!world.page->table()->selection().showsCheckboxes());

    world.allowAll();
    world.regrant(PageKind::posts);
    // Only create and export are expected back; edit and delete are not looked at here, as nothing
    // has been selected.
    QVERIFY(waitUntil([&] { return toolShown(world, "create") && toolShown(world, "export"); }));
}

// Without the read right the page must show its no-access part and send no request. The page is
// built by hand here and not through open, which the other tests use to get a loaded list.
void TestDesktopSystemDirectoryPage::withoutReadOnlyTheMessage()
{
    SystemDirectoryPageWorld world;
    world.refuse(PageKind::notices, PageAction::read);
    world.page = std::make_unique<DesktopSystemDirectoryPage>(world.inputs(PageKind::notices));
    world.page->show();
    // A request that must not happen cannot be waited for, so a fixed 80 ms of event loop gives a
    // wrong one time to be sent before the count is compared with zero.
    QTest::qWait(80);
    QVERIFY(world.find<QWidget>(QStringLiteral("system-notice-page-no-access"))->isVisibleTo(world.root()));
    QCOMPARE(world.sent(), std::size_t(0));
}

// A row reads as the id, then a slash and the depth when it is not a root: "103/2" is department
// 103 two levels down. The list is in display order, so 103 follows its parent 101 and 105 follows
// 104.
void TestDesktopSystemDirectoryPage::departmentsAreAnOpenTree()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(PageKind::departments));
    QCOMPARE(world.rows(), (QStringList{"100", "101/1", "103/2", "102/1", "104/1", "105/2"}));
    // No row is selected yet, and the toolbar shows neither edit nor delete.
    QVERIFY(!toolShown(world, "edit") && !toolShown(world, "delete"));
    QCOMPARE(world.tool(QStringLiteral("fold"))->text(), QStringLiteral("折叠全部"));
    world.tool(QStringLiteral("fold"))->click();
    // Folding takes effect within the click, so the rows are compared at once; the button's text
    // is awaited, since it may be repainted later.
    QCOMPARE(world.rows(), (QStringList{"100"}));
    QVERIFY(
        waitUntil([&] { return world.tool(QStringLiteral("fold"))->text() == QStringLiteral("展开全部"); }));
    // Opening the root again shows only its direct children. 103 and 105 stay hidden because their
    // parents 101 and 104 are still folded.
    world.page->toggleExpanded(QStringLiteral("100"));
    QCOMPARE(world.rows(), (QStringList{"100", "101/1", "102/1", "104/1"}));
    QCOMPARE(world.page->table()->model()->treeLook().collapseTip, QStringLiteral("折叠"));

    // One department at a time from its row, with the service's warning.
    world.page->remove({QStringLiteral("103")});
    DesktopModalDialog *question = world.dialog(QStringLiteral("system-dept-page-delete-dialog"));
    QVERIFY(question);
    QVERIFY(shownTexts(question).join(QLatin1Char(' ')).contains(QStringLiteral("存在子部门或关联用户时")));
}

// Follows the sidebar's department through a choice, a search and a narrower window. The full
// request line is compared, so an added, missing or reordered parameter fails the test as well.
void TestDesktopSystemDirectoryPage::postsSidebar()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(PageKind::posts, 1500));
    auto *layout = world.find<DesktopListSideLayout>(QStringLiteral("system-post-page-side-layout"));
    QVERIFY(layout);
    // The layout depends on the width: at 1500 the panel stands beside the list, and at 800, set
    // at the end, it moves above it. Both widths must stay on their own side of the switching
    // point.
    QVERIFY(!layout->isPanelAbove());
    // The sidebar's departments load separately from the posts, so the list being ready does not
    // mean that 101 can be chosen yet.
    QVERIFY(waitUntil([&] { return world.page->list()->departments().value().has_value(); }));
    // A department of the sidebar lists its posts and those of the departments under it.
    world.page->chooseSide(QStringLiteral("101"));
    QVERIFY(waitUntil([&] { return !world.page->list()->isLoading(); }));
    // Choosing a department asks for page 1 again, with the department as belongDeptId.
    QCOMPARE(world.lastTarget(), std::string("GET /system/post/list?pageNum=1&pageSize=10&belongDeptId=101"));
    QCOMPARE(world.rows(), (QStringList{"1", "2"}));
    // A search from the filters drops the sidebar's department.
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.page->list()->isLoading(); }));
    QCOMPARE(world.lastTarget(), std::string("GET /system/post/list?pageNum=1&pageSize=10"));
    // The choice itself must be cleared, not only left out of the request, or the sidebar would go
    // on marking a department the list no longer follows.
    QCOMPARE(world.page->sideChoice(), QString());
    world.page->resize(800, 860);
    QVERIFY(waitUntil([&] { return layout->isPanelAbove(); }));
}

// Compares the first cells of known rows with the labels a user reads. One world serves two kinds
// in turn, the second open replacing the notices with the posts.
void TestDesktopSystemDirectoryPage::cellsOfEachKind()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(PageKind::notices));
    // The labels come from the choices, which load apart from the rows. The page is rebuilt once
    // they are there, so that the cells below are made from labels and not from bare codes.
    QVERIFY(waitUntil([&] { return world.page->list()->choices().value().has_value(); }));
    world.page->rebuild();
    // Types by their labels, an unlisted one as it came; statuses by theirs.
    QCOMPARE(world.cellsOf(QStringLiteral("1")).mid(0, 4),
             (QStringList{"系统维护通知", "通知", "正常", "admin"}));
    // Notice 3 has a type without a label, so its cell shows the code "3" itself.
    QCOMPARE(world.cellsOf(QStringLiteral("3")).at(1), QStringLiteral("3"));

    QVERIFY(world.open(PageKind::posts));
    QCOMPARE(world.cellsOf(QStringLiteral("1")).mid(0, 6),
             (QStringList{"pm", "—", "项目经理", "工程部", "1", "正常"}));
    QCOMPARE(world.cellsOf(QStringLiteral("4")).at(5), QStringLiteral("停用"));
}

// Keeps two things apart: the text typed in a filter and the text last searched for. After the
// page is destroyed and opened again, the filter shows the typed text while the rows follow the
// searched one.
void TestDesktopSystemDirectoryPage::draftsComeBackAndSearchApplies()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(PageKind::posts));
    auto *name = world.find<DesktopTextFilter>(QStringLiteral("system-post-page-postName"));
    QVERIFY(name);
    name->setText(QStringLiteral("会"));
    world.page->search();
    QVERIFY(waitUntil([&] { return !world.page->list()->isLoading(); }));
    QCOMPARE(world.rows(), (QStringList{"3"}));
    // This text is typed but never searched, so it must not change the rows; "会" remains the
    // applied filter.
    name->setText(QStringLiteral("未搜索"));
    // Destroying the page must leave the draft in the world's context, which outlives it and hands
    // the draft to the next page.
    world.page.reset();
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft:postName")),
             QStringLiteral("未搜索"));
    QVERIFY(world.open(PageKind::posts));
    // The filter is looked up again because the earlier pointer belonged to the destroyed page.
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("system-post-page-postName"))->text(),
             QStringLiteral("未搜索"));
    // Row 3 alone proves that the search for "会" was applied again: the same page without a filter
    // lists four posts.
    QCOMPARE(world.rows(), (QStringList{"3"}));
}

void TestDesktopSystemDirectoryPage::dictionaryPageCouplesItsPanels()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.openDictionary());
    // The first type is chosen and its entries shown.
    QCOMPARE(world.dictionary->selectedType(), QStringLiteral("sys_notice_type"));
    QCOMPARE(world.rows(world.dictionary->dataPanel()), (QStringList{"1", "2"}));
    // The generation is remembered so that the test can tell one reload of the entries from two:
    // choosing a type must raise it by exactly one.
    const int generation = world.dictionary->dataGeneration();
    const SystemDirectoryRecord *payments =
        world.controller(PageKind::dictionaryTypes)->rowWithId(QStringLiteral("3"));
    QVERIFY(payments);
    world.dictionary->select(*payments);
    QVERIFY(waitUntil([&] { return !world.controller(PageKind::dictionaryData)->isLoading(); }));
    QCOMPARE(world.dictionary->dataGeneration(), generation + 1);
    // A newly chosen type starts at its first page, whatever page the previous type was on.
    QCOMPARE(world.controller(PageKind::dictionaryData)->query().pageNum(), 1);
    QVERIFY(waitUntil([&] {
        return world.rows(world.dictionary->dataPanel()) == QStringList{"5", "6", "7"};
    }));

    // After a cache refresh the same type is found again by its id.
    world.dictionary->typesPanel()->refreshCache();
    QVERIFY(waitUntil([&] { return world.routes.directory->cacheRefreshes() == 1; }));
    // The refresh touches both panels, so both must be at rest before the selection is read; in
    // between it may not be settled.
    QVERIFY(waitUntil([&] {
        return !world.controller(PageKind::dictionaryTypes)->isBusy() &&
               !world.controller(PageKind::dictionaryData)->isLoading();
    }));
    QCOMPARE(world.dictionary->selectedTypeId(), std::optional<QString>(QStringLiteral("3")));
    QCOMPARE(world.dictionary->selectedType(), QStringLiteral("erp_payment_method"));
}

void TestDesktopSystemDirectoryPage::newDepartmentUnderARow()
{
    SystemDirectoryPageWorld world;
    QVERIFY(world.open(PageKind::departments));
    // An empty id asks for a new record, and the second argument is the department it goes under.
    world.page->edit(QString(), QStringLiteral("101"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("directory-form-dialog"));
    QVERIFY(dialog);
    // The dialog exists before its fields do, so the test waits for one of them before it reads
    // the form.
    QVERIFY(
        waitUntil([&] { return world.find<DesktopTextInput>(QStringLiteral("directory-deptName-input")); }));
    QCOMPARE(dialog->title(), QStringLiteral("新增部门管理"));
    QCOMPARE(world.controller(PageKind::departments)->editor()->form.text(QStringLiteral("parentId")),
             QStringLiteral("101"));
    // A refused field shows its rule, sends nothing, and keeps what was typed.
    const std::size_t sent = world.sent();
    auto *email = world.find<DesktopTextInput>(QStringLiteral("directory-email-input"));
    // Typing here changes the form and so lets the confirm button become enabled, while the
    // department name stays empty. It is that missing name, not the odd address, that the error
    // below reports.
    QTest::keyClicks(email->editor(), QStringLiteral("bad"));
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        const auto *error = world.find<QLabel>(QStringLiteral("directory-form-dialog-error"));
        return error && error->isVisible() &&
               error->text() == QStringLiteral("Invalid argument(s): 请填写部门名称");
    }));
    QCOMPARE(world.sent(), sent);
    QCOMPARE(email->text(), QStringLiteral("bad"));
    // Changed: closing asks in place.
    dialog->cancelButton()->click();
    // The same dialog turns into the question whether to discard the changes; no second dialog is
    // opened.
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("放弃未保存修改？"); }));
}

void TestDesktopSystemDirectoryPage::aRowDeleteClosesItsQuestion_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QString>("id");
    // The list route answered with a failure once the delete was sent; empty for none.
    QTest::addColumn<QString>("failingList");
    // What the question shows after a refused delete; empty when the delete goes through.
    QTest::addColumn<QString>("refusal");
    // The ids are records of the world's own data. With both texts empty, the delete and the
    // reload after it are expected to succeed.
    QTest::newRow("departments") << PageKind::departments << QStringLiteral("105") << QString() << QString();
    QTest::newRow("posts") << PageKind::posts << QStringLiteral("4") << QString() << QString();
    QTest::newRow("dictionary data") << PageKind::dictionaryData << QStringLiteral("2") << QString()
                                     << QString();
    QTest::newRow("notices") << PageKind::notices << QStringLiteral("3") << QString() << QString();
    // Type 3 is the payment method type, whose deletion the service refuses with this reason.
    QTest::newRow("dictionary types: refused") << PageKind::dictionaryTypes << QStringLiteral("3")
                                               << QString() << QStringLiteral("付款方式已分配,不能删除");
    QTest::newRow("departments: reload fails") << PageKind::departments << QStringLiteral("105")
                                               << QStringLiteral("GET /system/dept/list") << QString();
    QTest::newRow("posts: reload fails")
        << PageKind::posts << QStringLiteral("4") << QStringLiteral("GET /system/post/list") << QString();
    QTest::newRow("dictionary data: reload fails")
        << PageKind::dictionaryData << QStringLiteral("2") << QStringLiteral("GET /system/dict/data/list")
        << QString();
}

// The delete icon of a row asks, and once the delete went through the question closes and the list
// shows the rows without it, also when that reload failed; a refused delete keeps the question, its
// reason shown, to be cancelled.
void TestDesktopSystemDirectoryPage::aRowDeleteClosesItsQuestion()
{
    QFETCH(PageKind, kind);
    QFETCH(QString, id);
    QFETCH(QString, failingList);
    QFETCH(QString, refusal);
    SystemDirectoryPageWorld world;
    if (kind == PageKind::dictionaryData) {
        QVERIFY(world.openDictionary());
    } else {
        QVERIFY(world.open(kind));
    }
    // Dictionary entries live in a panel of the dictionary page, while the other kinds are tested
    // on the world's own page. From here on both are handled alike.
    DesktopSystemDirectoryPage *page =
        kind == PageKind::dictionaryData ? world.dictionary->dataPanel() : world.page.get();
    // Searched as part of the joined text because a department's row carries its depth: id 105 is
    // found in "105/2".
    QVERIFY(world.rows(page).join(QLatin1Char(',')).contains(id));
    QVERIFY(pressRowAction(page->table(), id, QStringLiteral("删除")));
    // Closing may delete the dialog, and QPointer then turns null instead of dangling. That is why
    // the waits below accept either a null pointer or a hidden dialog.
    QPointer<DesktopModalDialog> question =
        world.dialog(DesktopSystemDirectoryPage::nameOf(kind) + QStringLiteral("-delete-dialog"));
    QVERIFY(question);
    // The question names the record it deletes.
    const QString asked = shownTexts(question).join(QLatin1Char(' '));
    QVERIFY2(
        asked.contains(QStringLiteral("确定删除选中的 1 条记录吗？")) &&
            asked.contains(QStringLiteral("“") + page->list()->recordOf(id)->name() + QStringLiteral("”")),
        qPrintable(asked));
    // Set only after the first load has succeeded, so the failure hits the reload that follows the
    // delete and not the opening of the page.
    if (!failingList.isEmpty()) {
        world.reply(failingList.toStdString(), R"({"code":500,"msg":"列表暂不可用"})");
    }
    question->confirmButton()->click();
    if (!refusal.isEmpty()) {
        // A refused delete must leave the question open, so the wait asks that it still exists and
        // is no longer busy. Its texts and the row are checked after that.
        QVERIFY(waitUntil([&] { return question && !question->isBusy(); }));
        QVERIFY2(shownTexts(question).join(QLatin1Char(' ')).contains(refusal),
                 qPrintable(shownTexts(question).join(QLatin1Char('|'))));
        QVERIFY(world.rows(page).join(QLatin1Char(',')).contains(id));
        question->cancelButton()->click();
        QVERIFY(waitUntil([&] { return !question || !question->isVisible(); }));
        // The dialog disappearing is not enough: the page must also have stopped counting it as
        // open.
        QVERIFY(waitUntil([&] { return !page->isDialogOpen(); }));
        return;
    }
    QVERIFY(waitUntil([&] { return !question || !question->isVisible(); }));
    QVERIFY(waitUntil([&] { return !page->isDialogOpen() && !page->list()->isLoading(); }));
    if (failingList.isEmpty()) {
        QVERIFY2(!world.rows(page).join(QLatin1Char(',')).split(QLatin1Char(',')).contains(id) &&
                     !world.rows(page).isEmpty(),
                 qPrintable(world.rows(page).join(QLatin1Char(','))));
    } else {
        // The failed reload must tell its reason on the page itself, although the delete went
        // through and its question has closed.
        QVERIFY(waitUntil([&] {
            return shownTexts(page).join(QLatin1Char(' ')).contains(QStringLiteral("列表暂不可用"));
        }));
    }
    // Nothing is left holding the page.
    QVERIFY(!page->isLocked());
}

// The posts' workbook goes where the user chose and nothing is said after it; a refused export tells
// its failure after "导出失败：", and the page is free again either way.
void TestDesktopSystemDirectoryPage::exportSavesWithoutAWordOrTellsItsFailure()
{
    SystemDirectoryPageWorld world;
    // The directory and the workbook written into it are removed when the test ends.
    QTemporaryDir saves;
    const QString path = saves.filePath(QStringLiteral("posts.xlsx"));
    // Shared with the callback, which the page keeps, so the list stays valid for both however
    // long the page lives.
    auto proposed = std::make_shared<QStringList>();
    DesktopSystemDirectoryPageInputs given = world.inputs(PageKind::posts);
    // Stands in for the save dialog: it notes the proposed file name and answers at once with the
    // path in the temporary directory.
    given.saveLocation = [proposed, path](DesktopSaveDialogRequest request) {
        proposed->append(request.proposedName);
        return completedTask(std::optional<QString>(path));
    };
    // The page is built here and not through open because the inputs carry the replaced save
    // callback.
    world.page = std::make_unique<DesktopSystemDirectoryPage>(std::move(given));
    world.page->resize(1500, 860);
    world.page->show();
    QVERIFY(waitUntil([&] { return world.page->isRestored() && !world.page->list()->isLoading(); }));
    const auto toasts = [&] {
        QStringList texts;
        for (QWidget *toast :
             world.root()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            texts << toast->accessibleName();
        }
        return texts.join(QLatin1Char('|'));
    };

    world.page->exportList();
    // Read right after the call, before the event loop runs again: the page must lock itself
    // within the call, or a second export could be started meanwhile.
    QVERIFY(world.page->isExporting() && world.page->isLocked());
    QCOMPARE(world.tool(QStringLiteral("export"))->text(), QStringLiteral("正在导出"));
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    // The size of a missing file is 0, so this covers both that the workbook exists and that it is
    // not empty.
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(proposed->size(), 1);
    QVERIFY(proposed->first().startsWith(QStringLiteral("岗位管理_")));
    QCOMPARE(world.tool(QStringLiteral("export"))->text(), QStringLiteral("导出"));
    QVERIFY2(toasts().isEmpty(), qPrintable(toasts()));
    // The page reported itself busy at some point and its last report is free again.
    QVERIFY(world.busyReports.contains(true) && !world.busyReports.last());

    world.reply("POST /system/post/export", R"({"code":500,"msg":"导出服务异常"})");
    world.page->exportList();
    QVERIFY(waitUntil([&] { return toasts().contains(QStringLiteral("导出失败：")); }));
    QVERIFY2(toasts().contains(QStringLiteral("导出服务异常")), qPrintable(toasts()));
    QVERIFY(waitUntil([&] { return !world.page->isExporting() && !world.page->isLocked(); }));
    // Still one proposal after two exports: the refused one never asked where to save, so the user
    // is not made to choose a place for a file that does not come.
    QCOMPARE(proposed->size(), 1);
}

// The test class is declared in a source file, so its generated moc code is included below;
// without it the class's meta-object would not be defined.
APP_TEST_MAIN(TestDesktopSystemDirectoryPage)
#include "test_desktop_system_directory_page.moc"
