/*
 * Qt Test cases that drive the user and role administration page from outside. Each case builds
 * its own SystemAccessPageWorld, sets up rights, seed data or faults in it, opens the page, and
 * acts through widgets found by object name or through the page, its dialogs and the controller.
 * The results are read from widget state, controller rows and the requests the service has
 * recorded. Loading and saving are asynchronous, so checks wait with waitUntil, idle or dialogGone
 * first, while a fixed qWait gives time for something that must not happen.
 */
#include "core/errors.h"
#include "features/access_control/pages/desktop_system_access_fields.h"
#include "features/access_control/pages/desktop_system_import_fields.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/table/desktop_data_table.h"
#include "kit/tree/desktop_tree.h"

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "system_access_page_world.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

using A = SystemAccessAction;
using K = SystemAccessKind;

// Asks for the five names in a fixed order, so the result can be compared with an expected list as
// it stands. A button that does not exist counts the same as a hidden one.
QStringList visibleButtons(const SystemAccessPageWorld &w)
{
    QStringList names;
    for (const char *name : {"create", "edit", "delete", "import", "export"}) {
        // Object names are built from the page's own name, such as "system-user-page-edit" on the
        // user page, so one helper serves both kinds of page.
        auto *button =
            w.find<DesktopPlainButton>(w.page->objectName() + QLatin1Char('-') + QLatin1String(name));
        // isVisibleTo() asks whether the button would show when the page shows, so the result does
        // not depend on the page's own window being on screen.
        if (button && button->isVisibleTo(w.page.get())) {
            names << QLatin1String(name);
        }
    }
    return names;
}

// Calls the cell builder of the last column directly with a row that carries just the id, so
// nothing has to be painted or hovered. The tooltips come back in the builder's order. No cell and
// a cell without actions both give an empty list.
QStringList rowActions(const SystemAccessPageWorld &w, const QString &id)
{
    const DesktopTableColumn &column = w.page->table()->columns().last();
    const DesktopTableRowData row{id, {}, {}};
    QStringList tips;
    if (const std::optional<DesktopTableCell> cell = column.cellBuilder(row, 0)) {
        for (const DesktopTableCellAction &action : cell->actions) {
            tips << action.tooltip;
        }
    }
    return tips;
}

// Runs the handler behind a row's action as a click would, picked by its tooltip. The id must
// belong to a row for which the builder returns a cell. A tooltip that matches nothing does
// nothing, which the caller notices when the expected dialog fails to appear.
void runRowAction(const SystemAccessPageWorld &w, const QString &id, const QString &tooltip)
{
    // The cell is kept in a local, so the loop runs over its own copy even when a handler causes
    // the table to rebuild its cells.
    const std::optional<DesktopTableCell> cell =
        w.page->table()->columns().last().cellBuilder({id, {}, {}}, 0);
    for (const DesktopTableCellAction &action : cell->actions) {
        if (action.tooltip == tooltip && action.onPressed) {
            action.onPressed();
        }
    }
}

// Joins the shown texts with a bar so that callers can search them with contains(). A phrase has
// to stand within one text to be found, because the bar separates neighbours.
QString labelTexts(QWidget *widget)
{
    return shownTexts(widget).join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. A failed QVERIFY or QCOMPARE
// returns from the slot at once, so later steps may rely on earlier checks.
class TestDesktopSystemAccessPage : public QObject
{
    Q_OBJECT

private slots:
    void withoutReadShowsNoAccess();
    void actionsFollowTheRights_data();
    void actionsFollowTheRights();
    void superAdministratorRowIsInert();
    void searchAppliesFiltersInOrder();
    void reopeningRestoresFiltersAndPage();
    void nothingOpensWhileAChangeRuns();
    void rightsChangeDismissesTheDialog();
    void losingReadEmptiesThePage();
    void exportSavesOrReports();
    void editorDiscardAndFailedSave();
    void ownAccountAndPostReload();
    void loginNameTakesNoWhiteSpace();
    void everyLabelStandsBesideItsField_data();
    void everyLabelStandsBesideItsField();
    void aLowWindowKeepsFiveRowsInView();
    void roleDataScopeTree();
    void confirmationsAndPasswordReset();
    void userRolesDialog();
    void importShowsTheCleanedReport();
    void roleUsersDialog();
    void departmentScopeEntry_data();
    void departmentScopeEntry();
    void departmentScopeEntryFollowsTheRights();
    void departmentScopeDialogFromThePage();
    void screenshots();
};

void TestDesktopSystemAccessPage::withoutReadShowsNoAccess()
{
    // The right is taken away before open(), so the page never has a moment in which it could
    // load.
    SystemAccessPageWorld w(K::users);
    *w.denied = {A::read};
    QVERIFY(w.open());
    auto *view = w.find<DesktopStateView>(QStringLiteral("system-user-page-no-access"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->message(), QStringLiteral("当前没有访问权限"));
    // The count covers requests of any kind, so neither the list nor the department tree may be
    // asked for without the read right.
    QCOMPARE(w.f.service.requestCount(), 0u);
}

// Denied actions travel as ints and are cast back to the enum in the test. The expected buttons
// must be listed in the order visibleButtons() asks for them, and the row actions in the order of
// the cell builder.
void TestDesktopSystemAccessPage::actionsFollowTheRights_data()
{
    QTest::addColumn<bool>("users");
    QTest::addColumn<QList<int>>("denied");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("users, every right")
        << true << QList<int>{} << QStringList{"create", "edit", "delete", "import", "export"}
        << QStringList{"修改", "删除", "重置密码", "分配角色"};
    QTest::newRow("users, read only")
        << true << QList<int>{int(A::create),  int(A::edit),          int(A::delete_),
                              int(A::export_), int(A::resetPassword), int(A::importUsers)}
        << QStringList{} << QStringList{};
    // Reset is a right of its own: with edit, delete and the others gone, its row action stays
    // while the whole tool bar disappears.
    QTest::newRow("users, reset only")
        << true
        << QList<int>{int(A::create), int(A::edit), int(A::delete_), int(A::export_), int(A::importUsers)}
        << QStringList{} << QStringList{"重置密码"};
    // Roles have no import button, and their last two row actions differ from those of users.
    QTest::newRow("roles, every right")
        << false << QList<int>{} << QStringList{"create", "edit", "delete", "export"}
        << QStringList{"修改", "删除", "数据权限", "分配用户"};
}

void TestDesktopSystemAccessPage::actionsFollowTheRights()
{
    QFETCH(bool, users);
    QFETCH(QList<int>, denied);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, actions);
    SystemAccessPageWorld w(users ? K::users : K::roles);
    // The denied set is filled before open(), so the page is built with these rights from the
    // start instead of reacting to a change.
    for (int action : denied) {
        w.denied->insert(A(action));
    }
    QVERIFY(w.open());
    QCOMPARE(visibleButtons(w), buttons);
    // Row 2 is an ordinary record. Row 1 would not do here, since it offers no actions whatever
    // the rights are.
    QCOMPARE(rowActions(w, QStringLiteral("2")), actions);
}

// User 1 is the protected account: it offers no row actions, cannot be selected and its status
// cannot be switched. The test also follows the page selection around it.
void TestDesktopSystemAccessPage::superAdministratorRowIsInert()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    QVERIFY(rowActions(w, QStringLiteral("1")).isEmpty());
    QVERIFY(!w.page->table()->selection().selectable({QStringLiteral("1"), {}, {}}));
    // Selecting the whole page passes over the protected row, so three rows give a selection of
    // two.
    w.page->togglePage();
    QCOMPARE(w.page->selectedIds(), (QSet<QString>{QStringLiteral("2"), QStringLiteral("3")}));
    auto *edit = w.find<DesktopPlainButton>(QStringLiteral("system-user-page-edit"));
    // Edit works on exactly one record: it is disabled with 2 and 3 selected and enabled once 3 is
    // taken out again.
    QVERIFY(!edit->isEnabled());
    w.page->toggleRow(QStringLiteral("3"));
    QVERIFY(edit->isEnabled());
    // With only 2 selected the page is partly selected, so the first toggle fills it up to 2 and 3
    // and the second one empties it. A single toggle would not show both steps.
    w.page->togglePage();
    w.page->togglePage();
    QVERIFY(w.page->selectedIds().isEmpty());
    // The protected row's switch does not react.
    const DesktopTableColumn &status = w.page->table()->columns().at(4);
    const std::optional<DesktopTableCell> cell = status.cellBuilder({QStringLiteral("1"), {}, {}}, 4);
    QVERIFY(cell && cell->onClick);
    // The point (50, 26) is the middle of a cell of 100 by 52. The handler exists but returns
    // false, which means the click was not taken, and no confirmation opens afterwards.
    QVERIFY(!cell->onClick(QPoint(50, 26), QSize(100, 52)));
    QVERIFY(!w.page->dialogs()->openDialog());
}

void TestDesktopSystemAccessPage::searchAppliesFiltersInOrder()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    // Typing into the filter sends nothing by itself. The text waits in the field until something
    // applies the filters.
    w.find<DesktopTextFilter>(QStringLiteral("system-user-page-filter-userName"))
        ->setText(QStringLiteral("fin"));
    // Choosing a department applies the filters at once, and the name typed before goes along with
    // it, so no separate search is needed.
    w.page->chooseSide(QStringLiteral("102"));
    QVERIFY(w.idle());
    // The target is compared as a whole string, so the order of the parameters is part of the
    // check: paging first, then the name, then the department.
    QCOMPARE(w.f.service.requests("GET", "/system/user/list").back().target,
             std::string("/system/user/list?pageNum=1&pageSize=10&userName=fin&deptId=102"));
    QCOMPARE(w.controller->rows().size(), 1);
    // A custom range is given in whole days. Its end has to reach the last second of the last day,
    // or records from 31 March would drop out of the result.
    const DesktopTimeScope march(DesktopTimeScope::modeCustom, std::nullopt,
                                 DesktopDateRange{QDate(2026, 3, 1), QDate(2026, 3, 31)});
    QCOMPARE(march.endTime(), std::optional<QString>(QStringLiteral("2026-03-31 23:59:59")));
    QCOMPARE(march.beginTime(), std::optional<QString>(QStringLiteral("2026-03-01 00:00:00")));
    // Reset clears the typed filter and the department choice and loads again, which brings back
    // all three seeded users.
    w.page->reset();
    QVERIFY(w.idle());
    QCOMPARE(w.controller->rows().size(), 3);
    QVERIFY(w.page->sideChoice().isEmpty());
}

// Page and filters have to survive closing and reopening the page, but just as far as they were
// applied. Text that was typed and never searched for is dropped.
void TestDesktopSystemAccessPage::reopeningRestoresFiltersAndPage()
{
    SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
    // Twelve matching users at ten per page make a second page with two rows, which the last check
    // counts.
    for (int index = 0; index < 12; ++index) {
        seed.users.push_back(
            systemUserRecord(200 + index, "worker" + std::to_string(index), "工人", 101, {2}));
    }
    SystemAccessPageWorld w(K::users, seed);
    QVERIFY(w.open());
    w.find<DesktopTextFilter>(QStringLiteral("system-user-page-filter-userName"))
        ->setText(QStringLiteral("worker"));
    w.page->search();
    QVERIFY(w.idle());
    // Waits for page 2 to be loaded without an error before the page is destroyed, so the applied
    // query is settled when it is read back.
    QVERIFY(!awaitOutcome(w.controller->apply(w.controller->query().copyWith(2))).error);
    // Typed but not applied: not kept.
    w.find<DesktopTextFilter>(QStringLiteral("system-user-page-filter-nickName"))
        ->setText(QStringLiteral("未提交"));
    // Destroys the page widget. The following open() builds a new one, whose filter fields have to
    // be filled from the applied query.
    w.page.reset();
    QVERIFY(w.open());
    QCOMPARE(w.controller->query().pageNum(), 2);
    QCOMPARE(w.find<DesktopTextFilter>(QStringLiteral("system-user-page-filter-userName"))->text(),
             QStringLiteral("worker"));
    QCOMPARE(w.find<DesktopTextFilter>(QStringLiteral("system-user-page-filter-nickName"))->text(),
             QString());
    // Two rows are what is left of twelve after a first page of ten. Had either the filter or the
    // page number been lost, the count would differ.
    QCOMPARE(w.controller->rows().size(), 2);
}

// While a status change is running, the page refuses to open an editor, start an export or offer
// the create button. The busy callback reports the start and the end of the change.
void TestDesktopSystemAccessPage::nothingOpensWhileAChangeRuns()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    const std::size_t lists = w.f.service.requestCount("GET", "/system/user/list");
    // Choosing a status only keeps it until the search.
    w.find<DesktopSelectFilter>(QStringLiteral("system-user-page-filter-status"))
        ->setValue(QStringLiteral("1"));
    // Leaves the event loop time to send a request that should not be sent. Comparing at once
    // would pass even if a search had been queued.
    QTest::qWait(50);
    QCOMPARE(w.f.service.requestCount("GET", "/system/user/list"), lists);
    // The delay keeps the change running long enough for the calls below to fall within it. It has
    // to be set before the request is sent.
    w.f.service.fault("PUT", "/system/user/changeStatus", Fault::delay(300));
    auto change = w.controller->status(w.record(QStringLiteral("2")));
    // The busy report is expected right after the call, without waiting for the answer.
    QVERIFY(w.busyReports.contains(true));
    w.page->dialogs()->openEditor(nullptr);
    w.page->dialogs()->exportList();
    // Both calls above must be refused silently: no dialog is open and no export is under way.
    QVERIFY(!w.page->dialogs()->openDialog());
    QVERIFY(!w.page->dialogs()->isExporting());
    QVERIFY(!w.find<DesktopPlainButton>(QStringLiteral("system-user-page-create"))->isEnabled());
    // The change has to finish before idle() and the last busy report mean anything.
    QVERIFY(waitForTask(change));
    QVERIFY(w.idle());
    QCOMPARE(w.busyReports.last(), false);
}

// An open dialog is tied to the right it needs. Losing that right closes it without saving, while
// losing another right leaves it alone.
void TestDesktopSystemAccessPage::rightsChangeDismissesTheDialog()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    w.page->dialogs()->openUserRoles(w.record(QStringLiteral("2")));
    QVERIFY(w.dialog(QStringLiteral("system-user-roles-dialog")));
    // Assigning roles hangs on the edit right, not on one of its own, so edit is the right whose
    // loss has to close this dialog.
    QCOMPARE(w.page->dialogs()->openAction(), std::optional<A>(A::edit));
    // Another right going keeps the dialog.
    w.deny({A::export_});
    QTest::qWait(50);
    QVERIFY(w.page->dialogs()->openDialog());
    // deny() sets the denied rights as a whole. That is also why an empty set gives them all back
    // in departmentScopeEntryFollowsTheRights.
    w.deny({A::edit});
    QVERIFY(w.dialogGone(QStringLiteral("system-user-roles-dialog")));
    QVERIFY(!w.page->dialogs()->openDialog());
    // The dialog was dismissed, not confirmed, so no role assignment may have been sent.
    QCOMPARE(w.f.service.requestCount("PUT", "/system/user/authRole"), 0u);
    // Edit takes two row actions with it, the editor and the role assignment. Delete and password
    // reset have their own rights and stay.
    QVERIFY(rowActions(w, QStringLiteral("2")).join(QLatin1Char(',')) == QStringLiteral("删除,重置密码"));
}

void TestDesktopSystemAccessPage::losingReadEmptiesThePage()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    w.deny({A::read});
    // The rows are cleared some time after the right is lost, so this is awaited. The departments
    // and the notice are checked once the rows are gone.
    QVERIFY(waitUntil([&] { return w.controller->rows().isEmpty(); }));
    QVERIFY(w.page->list()->departments().isEmpty());
    QVERIFY(w.find<DesktopStateView>(QStringLiteral("system-user-page-no-access"))->isVisible());
}

// Runs one export that succeeds and one that the server refuses, and checks that the page is
// locked in between and gives itself back afterwards.
void TestDesktopSystemAccessPage::exportSavesOrReports()
{
    SystemAccessPageWorld w(K::roles);
    QVERIFY(w.open());
    w.page->dialogs()->exportList();
    // The export is still running when exportList() returns, so the checks up to idle() look at
    // the page in its busy state.
    QVERIFY(w.page->dialogs()->isExporting());
    const auto *exportButton = w.find<DesktopPlainButton>(QStringLiteral("system-role-page-export"));
    QCOMPARE(exportButton->text(), QStringLiteral("正在导出"));
    // The accessible name has to change together with the text, or a screen reader would still
    // announce the idle button. After the export both must agree again.
    QCOMPARE(exportButton->accessibleName(), QStringLiteral("正在导出"));
    QVERIFY(!w.find<DesktopButton>(QStringLiteral("system-role-page-search"))->isEnabled());
    QVERIFY(w.idle());
    QVERIFY(w.toastContaining(QStringLiteral("导出成功")));
    QCOMPARE(exportButton->accessibleName(), exportButton->text());
    // The export must really have written content to the chosen path. An empty or absent file has
    // size 0 and fails here.
    QVERIFY(QFileInfo(*w.savePath).size() > 0);
    QCOMPARE(w.proposedNames.size(), 1);
    QVERIFY(w.proposedNames.first().startsWith(QStringLiteral("角色管理_")));
    QVERIFY(w.busyReports.contains(true));
    QCOMPARE(w.busyReports.last(), false);
    // The server reports this failure with a code in the JSON body. The page has to read that code
    // instead of saving the body as a file.
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        seed.replies["POST /system/role/export"] = {{"code", 500}, {"msg", "导出服务异常"}};
    });
    w.page->dialogs()->exportList();
    QVERIFY(w.idle());
    // Just the beginning of the message is fixed here. The reason that follows it is left open.
    QVERIFY(w.toastContaining(QStringLiteral("导出失败：")));
}

// Follows one edit through a cancelled discard, a refused save and a save that succeeds. The typed
// nickname must survive the first two steps.
void TestDesktopSystemAccessPage::editorDiscardAndFailedSave()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    w.page->dialogs()->openEditor(w.record(QStringLiteral("3")));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-user-dialog"));
    QVERIFY(dialog);
    // The dialog appears before its fields do, so the fields are awaited separately before one of
    // them is looked up.
    QVERIFY(
        waitUntil([&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
    QCOMPARE(dialog->title(), QStringLiteral("修改用户"));
    auto *nickname = w.find<DesktopTextInput>(QStringLiteral("system-user-nickname"));
    QCOMPARE(nickname->text(), QStringLiteral("李会计"));
    nickname->setText(QStringLiteral("李主管"));
    // Setting the text from code does not count as typing, so textEdited is emitted by hand to let
    // the form take the change as an edit by the user.
    emit nickname->textEdited(QStringLiteral("李主管"));
    // With unsaved changes, cancel does not close the dialog. The same dialog turns into a
    // question with its own title and buttons, and cancelling that question leads back to the
    // editor.
    dialog->cancelButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("放弃未保存修改？"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("放弃修改"));
    dialog->cancelButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("修改用户"));
    QCOMPARE(nickname->text(), QStringLiteral("李主管"));
    // This reply overrides the normal route for saving, so the save is refused with a message from
    // the server.
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        seed.replies["PUT /system/user"] = {{"code", 500}, {"msg", "手机号码已存在"}};
    });
    dialog->confirmButton()->click();
    // The message must appear inside the dialog, which stays open with the input intact so that
    // the user can correct it.
    QVERIFY(waitUntil([&] { return labelTexts(dialog).contains(QStringLiteral("手机号码已存在")); }));
    QVERIFY(dialog->isVisible());
    QCOMPARE(nickname->text(), QStringLiteral("李主管"));
    // Without the override the route answers normally again, and the same dialog can be saved
    // without typing anything anew.
    w.routes->change([](SystemAccessRoutesSeed &seed) { seed.replies.clear(); });
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("system-user-dialog")));
    QVERIFY(w.idle());
    // Read from the controller after idle(), so this is the record from the reloaded list and not
    // the text in the form.
    QCOMPARE(w.record(QStringLiteral("3"))->text("nickName"), QStringLiteral("李主管"));
    QVERIFY(!w.controller->isFormOpen());
}

void TestDesktopSystemAccessPage::loginNameTakesNoWhiteSpace()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    // A null record opens the editor for a new user.
    w.page->dialogs()->openEditor(nullptr);
    QVERIFY(w.dialog(QStringLiteral("system-user-dialog")));
    QVERIFY(
        waitUntil([&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
    auto *name = w.find<DesktopTextInput>(QStringLiteral("system-user-name"));
    QVERIFY(name);
    // The name is saved without white space, so the input takes none: what shows is what is saved.
    name->lineEdit()->setFocus();
    // Sends one key event per character, so the space has to be refused while typing. The nine
    // keys of "walk test" leave the eight characters of "walktest".
    QTest::keyClicks(name->lineEdit(), QStringLiteral("walk test"));
    QCOMPARE(name->text(), QStringLiteral("walktest"));
    w.find<DesktopModalDialog>(QStringLiteral("system-user-dialog"))->cancelButton()->click();
}

void TestDesktopSystemAccessPage::everyLabelStandsBesideItsField_data()
{
    QTest::addColumn<bool>("roles");
    QTest::newRow("user") << false;
    QTest::newRow("role") << true;
}

// The remark (and the role's menu tree) stand beside their labels like the other fields.
void TestDesktopSystemAccessPage::everyLabelStandsBesideItsField()
{
    QFETCH(bool, roles);
    SystemAccessPageWorld w(roles ? K::roles : K::users);
    QVERIFY(w.open());
    w.page->dialogs()->openEditor(nullptr);
    const QString fieldsName =
        roles ? QStringLiteral("system-role-fields") : QStringLiteral("system-user-fields");
    // The two editors have different field classes, so the lookup has to ask for the class that
    // fits the kind of page.
    QVERIFY(waitUntil([&] {
        return roles ? w.shown<DesktopSystemRoleFields>(fieldsName) != nullptr
                     : w.shown<DesktopSystemUserFields>(fieldsName) != nullptr;
    }));
    // Lets pending layout work finish, because the check below depends on the width each field has
    // been given.
    QApplication::processEvents();
    auto *form = w.find<QWidget>(fieldsName);
    QVERIFY(form);
    int checked = 0;
    bool remark = false;
    for (DesktopFormField *field : form->findChildren<DesktopFormField *>()) {
        // Hidden fields may not have been laid out, so their width says nothing about where the
        // label goes.
        if (!field->isVisible()) {
            continue;
        }
        ++checked;
        remark = remark || field->label() == QStringLiteral("备注");
        // The label is passed as the failure message, which tells which field in the loop put its
        // label on top.
        QVERIFY2(!field->labelOnTop(field->width()), qPrintable(field->label()));
    }
    QVERIFY(remark);
    // Guards against a loop that passes because it found nothing: at least four visible fields,
    // the remark among them, must have been looked at.
    QVERIFY(checked >= 4);
    w.find<DesktopModalDialog>(roles ? QStringLiteral("system-role-dialog")
                                     : QStringLiteral("system-user-dialog"))
        ->cancelButton()
        ->click();
}

// At 1024 × 680 the page has some 824 × 590: the filters beside the department tree and the wrapped
// tool bar left the table one row; the page scrolls instead.
void TestDesktopSystemAccessPage::aLowWindowKeepsFiveRowsInView()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    w.page->resize(824, 590);
    auto *scroll = w.find<QScrollArea>(QStringLiteral("system-user-page-page-scroll"));
    QVERIFY(scroll);
    // A range above zero shows that the page itself scrolls. The scroll bar gets its range only
    // after the new size has been laid out, hence the wait.
    QVERIFY(waitUntil([scroll] { return scroll->verticalScrollBar()->maximum() > 0; }));
    DesktopDataTable *table = w.page->table();
    // Measures the viewport of the table body, so the header does not count. With rows 52 high,
    // for instance, it would need at least 260.
    QVERIFY2(table->bodyView()->viewport()->height() >= 5 * table->rowHeight(),
             qPrintable(QString::number(table->bodyView()->viewport()->height())));
}

// First edits the signed-in user's own account, where roles are locked, then creates another user
// and changes the department twice while the posts are still loading.
void TestDesktopSystemAccessPage::ownAccountAndPostReload()
{
    SystemAccessPageWorld w(K::users);
    *w.currentUser = QStringLiteral("2");
    QVERIFY(w.open());
    // The record is the account set as the current user above, so the editor treats it as the
    // user's own.
    w.page->dialogs()->openEditor(w.record(QStringLiteral("2")));
    QVERIFY(w.dialog(QStringLiteral("system-user-dialog")));
    QVERIFY(
        waitUntil([&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
    auto *hint = w.find<QLabel>(QStringLiteral("system-user-own-hint"));
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("编辑本人时，部门、岗位和角色保持原值。"));
    QVERIFY(!w.find<DesktopFormField>(QStringLiteral("system-user-roles"))->control()->isEnabled());
    // One's own roles stay as they are: nothing to require.
    QVERIFY(!w.find<DesktopFormField>(QStringLiteral("system-user-roles"))->options().required);
    w.find<DesktopModalDialog>(QStringLiteral("system-user-dialog"))->cancelButton()->click();
    // Both editors use the same object name. The first must be gone before the second opens, or
    // the lookup could return the old dialog.
    QVERIFY(w.dialogGone(QStringLiteral("system-user-dialog")));

    *w.currentUser = QStringLiteral("1");
    w.page->dialogs()->openEditor(nullptr);
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-user-dialog"));
    QVERIFY(
        waitUntil([&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
    QCOMPARE(dialog->title(), QStringLiteral("新增用户"));
    // A new user starts with the default initial password already filled in.
    QCOMPARE(w.find<DesktopTextInput>(QStringLiteral("system-user-password"))->text(),
             systemDefaultInitialPassword());
    auto *fields = w.find<DesktopSystemUserFields>(QStringLiteral("system-user-fields"));
    // Another user's roles may not stay empty ("用户角色不能为空"): the field is marked required.
    auto *roles = dialog->findChild<DesktopFormField *>(QStringLiteral("system-user-roles"));
    QVERIFY(roles);
    QVERIFY(roles->options().required);
    QVERIFY(saveScreenArtifact(dialog->window(), QStringLiteral("system-user-dialog-required-roles.png")));
    // The delay keeps the posts loading long enough for the second department change to arrive
    // before the first answer.
    w.f.service.fault("GET", "/system/post/optionselect", Fault::delay(300));
    fields->changeDepartment(QStringLiteral("101"));
    QVERIFY(fields->arePostsLoading());
    QCOMPARE(w.find<DesktopFormField>(QStringLiteral("system-user-posts"))->findChild<QWidget *>() != nullptr,
             true);
    QVERIFY(w.find<QLabel>(QStringLiteral("system-user-posts-note"))->isVisible());
    // Choosing 102 while the posts of 101 are still on their way replaces that load. The loading
    // state has to follow the newer choice.
    fields->changeDepartment(QStringLiteral("102"));
    QVERIFY(waitUntil([&] { return !fields->arePostsLoading(); }));
    // Two requests in the whole test, one for each department change. Opening the editors asked
    // for no posts by itself.
    QCOMPARE(w.f.service.requestCount("GET", "/system/post/optionselect"), 2u);
    QVERIFY(!w.find<QLabel>(QStringLiteral("system-user-posts-note"))->isVisible());
    // Waits beyond the 300 of the delay, so an answer held back by it has arrived by then. It must
    // not bring the loading state back.
    QTest::qWait(350);
    QVERIFY(!fields->arePostsLoading());
}

void TestDesktopSystemAccessPage::roleDataScopeTree()
{
    SystemAccessPageWorld w(K::roles);
    QVERIFY(w.open());
    // The second argument opens the data scope form of the role instead of its general editor. The
    // two have different dialog and field names.
    w.page->dialogs()->openEditor(w.record(QStringLiteral("2")), true);
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-scope-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("分配数据权限"));
    QVERIFY(waitUntil(
        [&] { return w.shown<DesktopSystemRoleFields>(QStringLiteral("system-role-scope-fields")); }));
    auto *fields = w.find<DesktopSystemRoleFields>(QStringLiteral("system-role-scope-fields"));
    // Scope "1": no tree; "2" shows it.
    QVERIFY(!w.find<QWidget>(QStringLiteral("system-tree-block"))->isVisible());
    // The controller holds the open editor in a variant, and std::get throws if it is not a role
    // editor. The shared pointer gives the test the same form that the fields work on.
    auto editor = std::get<std::shared_ptr<SystemRoleEditor>>(*w.controller->editor());
    // A plain assignment that tells nobody. The tree is therefore checked only after toggleNode(),
    // which goes through the fields and lets them show the new scope.
    editor->form.dataScope = QStringLiteral("2");
    fields->toggleNode(QStringLiteral("101"));
    QCOMPARE(editor->form.deptIds, (QStringList{"100", "101"}));
    QVERIFY(w.find<QWidget>(QStringLiteral("system-tree-block"))->isVisible());
    fields->toggleAll();
    QCOMPARE(editor->form.deptIds, (QStringList{"100", "101", "102"}));
    fields->setCascade(false);
    // The flag moves with the cascade setting and not against it, whatever its name suggests:
    // switching the cascade off leaves it false.
    QCOMPARE(editor->form.deptCheckStrictly, false);
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("system-scope-dialog")));
    // JSON arrays compare element by element, so the order sent is part of the check. It starts
    // with 101, unlike the form's own list, which starts with 100.
    QCOMPARE(w.f.service.requests("PUT", "/system/role/dataScope").back().json()["deptIds"],
             nlohmann::ordered_json::parse(R"(["101","100","102"])"));
}

// Goes through three dialogs on one page: a deletion that is cancelled, a status change that is
// confirmed, and a password reset that is refused once and then sent.
void TestDesktopSystemAccessPage::confirmationsAndPasswordReset()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    // Selects users 2 and 3, since the protected row is left out. That is where the 2 in the
    // question below comes from.
    w.page->togglePage();
    w.find<DesktopPlainButton>(QStringLiteral("system-user-page-delete"))->click();
    DesktopModalDialog *remove = w.dialog(QStringLiteral("system-confirm-dialog"));
    QVERIFY(remove);
    QCOMPARE(remove->title(), QStringLiteral("删除用户"));
    QCOMPARE(remove->confirmButton()->text(), QStringLiteral("删除用户"));
    QVERIFY(waitUntil(
        [&] { return labelTexts(remove).contains(QStringLiteral("确定删除选中的 2 个用户吗？")); }));
    remove->cancelButton()->click();
    // The status question uses the same object name as this one, so the deletion dialog has to be
    // gone before the next lookup.
    QVERIFY(w.dialogGone(QStringLiteral("system-confirm-dialog")));

    w.page->dialogs()->openStatusChange(w.record(QStringLiteral("3")));
    DesktopModalDialog *status = w.dialog(QStringLiteral("system-confirm-dialog"));
    // The direction follows from the record: user 3 is disabled in the seed, so enabling is
    // offered. Afterwards its status reads "0".
    QCOMPARE(status->title(), QStringLiteral("启用用户"));
    QVERIFY(waitUntil([&] { return labelTexts(status).contains(QStringLiteral("确定启用“fin01”吗？")); }));
    status->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("system-confirm-dialog")));
    QVERIFY(w.idle());
    QCOMPARE(w.record(QStringLiteral("3"))->status(), QStringLiteral("0"));

    runRowAction(w, QStringLiteral("2"), QStringLiteral("重置密码"));
    DesktopModalDialog *reset = w.dialog(QStringLiteral("system-password-dialog"));
    QCOMPARE(reset->title(), QStringLiteral("重置“pm01”的密码"));
    QVERIFY(waitUntil([&] { return w.shown<DesktopTextInput>(QStringLiteral("system-password-input")); }));
    auto *input = w.find<DesktopTextInput>(QStringLiteral("system-password-input"));
    // Two characters are below the minimum of five. The form must say so itself, and the request
    // count below shows that the server was never asked.
    input->setText(QStringLiteral("ab"));
    emit input->textEdited(QStringLiteral("ab"));
    reset->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return labelTexts(reset).contains(QStringLiteral("用户密码长度必须介于 5 和 20 之间")); }));
    QCOMPARE(w.f.service.requestCount("PUT", "/system/user/resetPwd"), 0u);
    input->setText(QStringLiteral("Newpass#9"));
    emit input->textEdited(QStringLiteral("Newpass#9"));
    reset->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("system-password-dialog")));
    // The body is compared as text, so the order of the keys and the user id written as a string
    // are both fixed.
    QCOMPARE(w.routes->log().resetBody, std::string(R"({"userId":"2","password":"Newpass#9"})"));
}

void TestDesktopSystemAccessPage::userRolesDialog()
{
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    runRowAction(w, QStringLiteral("3"), QStringLiteral("分配角色"));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-user-roles-dialog"));
    QCOMPARE(dialog->title(), QStringLiteral("为“fin01”分配角色"));
    // The confirm button stays disabled until the user's roles are loaded. Confirming earlier
    // could not send the right selection.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("system-user-roles-dialog")));
    // Nothing was changed in the dialog, so the roles the user already has are sent back: role 3
    // for user 3.
    QCOMPARE(w.f.service.requests("PUT", "/system/user/authRole").back().target,
             std::string("/system/user/authRole?userId=3&roleIds=3"));
}

void TestDesktopSystemAccessPage::importShowsTheCleanedReport()
{
    // A line break tag becomes a new line in any letter case and with a closing slash, while other
    // tags go and their text stays: "<b>u1</b>" leaves "u1".
    QCOMPARE(cleanedSystemImportReport(QStringLiteral("共 2 条<BR />1、账号 <b>u1</b> 成功")),
             QStringLiteral("共 2 条\n1、账号 u1 成功"));
    SystemAccessPageWorld w(K::users);
    QVERIFY(w.open());
    w.find<DesktopPlainButton>(QStringLiteral("system-user-page-import"))->click();
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-import-dialog"));
    QVERIFY(waitUntil(
        [&] { return w.shown<DesktopSystemImportFields>(QStringLiteral("system-import-fields")); }));
    // Confirming without a file must show a message in the dialog instead of uploading.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return labelTexts(dialog).contains(QStringLiteral("请选择一个 Excel 文件")); }));
    QFile file(w.saves.filePath(QStringLiteral("用户.xlsx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These four bytes are the start of a ZIP archive, the container format of xlsx files. The
    // size given to the picker below matches them.
    file.write("PK\x03\x04");
    file.close();
    // Sets what the file picker will hand over when pick() is called, here a single file that is
    // ready to upload.
    w.picked = {DesktopPickedLocalFile{file.fileName(), QStringLiteral("用户.xlsx"), 4,
                                       DesktopPickedFileStatus::ready, std::nullopt}};
    auto *fields = w.find<DesktopSystemImportFields>(QStringLiteral("system-import-fields"));
    fields->download();
    // Waits for the download to end as well as for its name, so that pick() finds the fields idle.
    QVERIFY(waitUntil([&] { return !w.proposedNames.isEmpty() && !fields->isBusy(); }));
    QVERIFY(w.proposedNames.first().startsWith(QStringLiteral("用户导入模板_")));
    QCOMPARE(w.f.service.requestCount("POST", "/system/user/importTemplate"), 1u);
    fields->pick();
    QVERIFY(waitUntil([&] {
        return w.shown<DesktopButton>(QStringLiteral("system-import-file"))->text() ==
               QStringLiteral("用户.xlsx");
    }));
    w.find<QCheckBox>(QStringLiteral("system-import-update"))->setChecked(true);
    dialog->confirmButton()->click();
    // The report follows at once, so only the import dialog itself goes.
    QVERIFY(waitUntil([&] { return !w.shown<DesktopModalDialog>(QStringLiteral("system-import-dialog")); }));
    QVERIFY(waitUntil([&] { return w.shown<QLabel>(QStringLiteral("system-import-report-text")); }));
    QCOMPARE(w.find<QLabel>(QStringLiteral("system-import-report-text"))->text(),
             QStringLiteral("恭喜您，数据已全部导入成功！共 1 条，数据如下：\n1、账号 import01 导入成功"));
    // The ticked box has to reach the server as the text "true".
    QCOMPARE(w.routes->log().importUpdateSupport, std::string("true"));
    QVERIFY(w.screenshot(QStringLiteral("system-user-import-report")));
}

void TestDesktopSystemAccessPage::roleUsersDialog()
{
    SystemAccessPageWorld w(K::roles);
    QVERIFY(w.open());
    runRowAction(w, QStringLiteral("2"), QStringLiteral("分配用户"));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("system-role-users-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("为“项目经理”分配用户"));
    auto *table = w.find<DesktopDataTable>(QStringLiteral("system-role-users-table"));
    // The table is hidden while it loads, so visibility is awaited along with the count. The
    // dialog starts with the users who already have the role, here one.
    QVERIFY(waitUntil([&] { return table->isVisible() && table->rows().size() == 1; }));
    // With no row selected there is nothing to confirm.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    w.find<DesktopButton>(QStringLiteral("system-role-users-unallocated"))->click();
    QVERIFY(waitUntil([&] { return table->isVisible() && table->rows().size() == 2; }));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("授权所选用户"));
    table->selection().onToggle(table->rows().at(1));
    QVERIFY(dialog->confirmButton()->isEnabled());
    QVERIFY(w.screenshot(QStringLiteral("system-role-users")));
    // The first click on confirm sends nothing. It asks for confirmation inside the same dialog,
    // and the second click sends the request.
    dialog->confirmButton()->click();
    QCOMPARE(w.find<QLabel>(QStringLiteral("system-role-users-confirm"))->text(),
             QStringLiteral("确定授予选中的 1 个用户的角色授权吗？"));
    dialog->confirmButton()->click();
    // One of the two users without the role has just received it, so the reloaded list holds one.
    QVERIFY(waitUntil([&] { return table->isVisible() && table->rows().size() == 1; }));
    QCOMPARE(w.f.service.requests("PUT", "/system/role/authUser/selectAll").back().target,
             std::string("/system/role/authUser/selectAll?roleId=2&userIds=3"));
}

namespace {

// Seed for the department scope tests: a single configuration in the state PREPARING, which the
// dialog can load and change.
DepartmentScopeRoutesSeed scopeSeed()
{
    DepartmentScopeRoutesSeed seed;
    seed.configs["000001"] = sampleDepartmentScopeConfig("000001", "PREPARING", 2);
    return seed;
}

// Returns null where the page has no such button, so callers that use the result directly must
// know that it is shown.
DesktopPlainButton *scopeButton(const SystemAccessPageWorld &w)
{
    return w.find<DesktopPlainButton>(w.page->objectName() + QStringLiteral("-department-scope"));
}

bool scopeButtonShown(const SystemAccessPageWorld &w)
{
    DesktopPlainButton *button = scopeButton(w);
    return button && button->isVisibleTo(w.page.get());
}

} // namespace

// The roles are given as JSON text and parsed in the test. The entry shows in just one of the
// rows: on the role page, with a repository, for an administrator.
void TestDesktopSystemAccessPage::departmentScopeEntry_data()
{
    QTest::addColumn<bool>("users");
    QTest::addColumn<bool>("repository");
    QTest::addColumn<QString>("roles");
    QTest::addColumn<bool>("shown");
    QTest::newRow("roles, administrator") << false << true << R"(["admin"])" << true;
    QTest::newRow("roles, not an administrator") << false << true << R"(["pm"])" << false;
    QTest::newRow("roles, no repository") << false << false << R"(["admin"])" << false;
    QTest::newRow("users, administrator") << true << true << R"(["admin"])" << false;
}

void TestDesktopSystemAccessPage::departmentScopeEntry()
{
    QFETCH(bool, users);
    QFETCH(bool, repository);
    QFETCH(QString, roles);
    QFETCH(bool, shown);
    SystemAccessPageWorld w(users ? K::users : K::roles, sampleSystemAccessSeed(), scopeSeed());
    // Every row grants all permissions, so what separates the two role page cases is the role name
    // and not a missing right.
    w.tenant->change([&](TenantSeed &seed) {
        seed.userInfo["roles"] = nlohmann::ordered_json::parse(roles.toStdString());
        seed.userInfo["permissions"] = nlohmann::ordered_json::array({"*:*:*"});
    });
    // The repository has to go before open(), because the page decides while it is built whether
    // it gets a department scope controller.
    if (!repository) {
        w.scopeRepository.reset();
    }
    QVERIFY(w.open());
    // The controller exists for any user of the role page once there is a repository. Whether the
    // user may use it is a separate question, answered by eligible().
    QCOMPARE(w.page->departmentScope() != nullptr, !users && repository);
    if (w.page->departmentScope()) {
        // eligible() may be false before the user info has even been asked for, so the request is
        // awaited first. Otherwise the row with "pm" could pass too early.
        QVERIFY(waitUntil([&] { return w.f.service.requests("GET", "/system/user/getInfo").size() >= 1; }));
        QVERIFY(waitUntil([&] { return w.page->departmentScope()->eligible() == shown; }));
    }
    // Gives a button that should stay hidden the time to appear by mistake.
    QTest::qWait(50);
    QCOMPARE(scopeButtonShown(w), shown);
    if (shown) {
        QCOMPARE(scopeButton(w)->text(), QStringLiteral("部门业务隔离"));
    }
}

void TestDesktopSystemAccessPage::departmentScopeEntryFollowsTheRights()
{
    SystemAccessPageWorld w(K::roles, sampleSystemAccessSeed(), scopeSeed());
    QVERIFY(w.open());
    QVERIFY(waitUntil([&] { return scopeButtonShown(w); }));
    // Counts are compared with earlier ones instead of fixed numbers, because opening the page may
    // ask for the user info as well.
    const size_t asked = w.f.service.requests("GET", "/system/user/getInfo").size();

    // A refresh asks again.
    w.page->refresh();
    QVERIFY(w.idle());
    QVERIFY(waitUntil([&] { return w.f.service.requests("GET", "/system/user/getInfo").size() > asked; }));
    QVERIFY(waitUntil([&] { return scopeButtonShown(w); }));

    // Without the edit right the controller is suspended and asks nothing.
    const size_t before = w.f.service.requests("GET", "/system/user/getInfo").size();
    w.deny({A::edit});
    QVERIFY(waitUntil([&] { return !scopeButtonShown(w); }));
    QVERIFY(!w.page->departmentScope()->eligible());
    QTest::qWait(50);
    // Compared with the count taken before the right was lost: suspending the controller must not
    // cost a request.
    QCOMPARE(w.f.service.requests("GET", "/system/user/getInfo").size(), before);

    // Given back, the entry is probed again.
    w.deny({});
    QVERIFY(waitUntil([&] { return scopeButtonShown(w); }));
    // The entry came back through a new request and not from a remembered answer.
    QVERIFY(w.f.service.requests("GET", "/system/user/getInfo").size() > before);
}

void TestDesktopSystemAccessPage::departmentScopeDialogFromThePage()
{
    SystemAccessPageWorld w(K::roles, sampleSystemAccessSeed(), scopeSeed());
    QVERIFY(w.open());
    QVERIFY(waitUntil([&] { return scopeButtonShown(w); }));
    QVERIFY(w.screenshot(QStringLiteral("system_roles_department_scope_entry")));
    QTest::mouseClick(scopeButton(w), Qt::LeftButton);
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("department-scope-dialog"));
    QVERIFY(dialog);
    QVERIFY(w.page->dialogs()->openDialog());
    // The draft and the tree arrive separately. Both must be there before a check box can be
    // clicked.
    QVERIFY(waitUntil([&] { return w.page->departmentScope()->draft().has_value(); }));
    QVERIFY(waitUntil([&] { return w.find<DesktopTree>(QStringLiteral("scope-tree")) != nullptr; }));

    // Submitting reports the page busy until the read-back is done.
    w.f.service.fault("POST", "/erp/departmentScope/preview", Fault::delay(400));
    // Drops the reports from loading the page, so a true found later belongs to the submission.
    w.busyReports.clear();
    w.find<DesktopTree>(QStringLiteral("scope-tree"))->clickCheckBox(QStringLiteral("101"));
    QTest::qWait(30);
    // The first confirm asks for a preview, which changes the title. The second one, on that
    // preview, writes the configuration.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return w.busyReports.contains(true); }));
    QVERIFY(waitUntil([&] { return dialog->title() == QStringLiteral("确认配置变更"); }));
    dialog->confirmButton()->click();
    // The last report has to be false, not just one of them, since reports of both kinds arrive
    // during the submission.
    QVERIFY(waitUntil([&] { return !w.busyReports.isEmpty() && !w.busyReports.last(); }));
    QCOMPARE(w.f.service.requests("PUT", "/erp/departmentScope/config").size(), 1u);

    // Closing gives the page back; the controller stays for the next opening, its session closed.
    QVERIFY(waitUntil([&] { return !dialog->isBusy(); }));
    dialog->cancelButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("department-scope-dialog")));
    // The session is closed, yet the controller is still there to be asked, and the entry can be
    // used again.
    QVERIFY(!w.page->departmentScope()->opened());
    QVERIFY(scopeButtonShown(w));
}

// Takes pictures of the page and its dialogs in their main states. Each block has its own world,
// which is destroyed at its end, so rights, seed and open dialogs do not carry over to the next
// picture.
void TestDesktopSystemAccessPage::screenshots()
{
    {
        SystemAccessPageWorld w(K::users);
        QVERIFY(w.open());
        w.page->toggleRow(QStringLiteral("2"));
        QVERIFY(w.screenshot(QStringLiteral("system-users-page")));
        w.page->dialogs()->openEditor(w.record(QStringLiteral("2")));
        QVERIFY(w.dialog(QStringLiteral("system-user-dialog")));
        QVERIFY(waitUntil(
            [&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-editor")));
        auto *nickname = w.find<DesktopTextInput>(QStringLiteral("system-user-nickname"));
        nickname->setText(QStringLiteral("王工程师"));
        emit nickname->textEdited(QStringLiteral("王工程师"));
        // After the edit above, cancel shows the question about discarding, which is the next
        // picture. Confirming it then closes the editor without saving.
        w.find<DesktopModalDialog>(QStringLiteral("system-user-dialog"))->cancelButton()->click();
        QVERIFY(w.screenshot(QStringLiteral("system-user-editor-discard")));
        w.find<DesktopModalDialog>(QStringLiteral("system-user-dialog"))->confirmButton()->click();
        QVERIFY(w.dialogGone(QStringLiteral("system-user-dialog")));
        w.page->dialogs()->openPasswordReset(w.record(QStringLiteral("2")));
        QVERIFY(
            waitUntil([&] { return w.shown<DesktopTextInput>(QStringLiteral("system-password-input")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-password")));
        w.find<DesktopModalDialog>(QStringLiteral("system-password-dialog"))->cancelButton()->click();
        QVERIFY(w.dialogGone(QStringLiteral("system-password-dialog")));
        w.page->dialogs()->openUserRoles(w.record(QStringLiteral("3")));
        QVERIFY(waitUntil([&] {
            auto *dialog = w.shown<DesktopModalDialog>(QStringLiteral("system-user-roles-dialog"));
            // An enabled confirm button means that the roles are loaded, so the picture does not
            // catch the dialog while it is loading.
            return dialog && dialog->confirmButton()->isEnabled();
        }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-roles")));
        w.find<DesktopModalDialog>(QStringLiteral("system-user-roles-dialog"))->cancelButton()->click();
        QVERIFY(w.dialogGone(QStringLiteral("system-user-roles-dialog")));
        w.page->dialogs()->openRemoval({w.record(QStringLiteral("2")), w.record(QStringLiteral("3"))});
        QVERIFY(waitUntil([&] { return w.shown<QLabel>(QStringLiteral("system-confirm-message")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-delete")));
        w.find<DesktopModalDialog>(QStringLiteral("system-confirm-dialog"))->cancelButton()->click();
        QVERIFY(w.dialogGone(QStringLiteral("system-confirm-dialog")));
        w.page->dialogs()->openImport();
        QVERIFY(waitUntil(
            [&] { return w.shown<DesktopSystemImportFields>(QStringLiteral("system-import-fields")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-import")));
    }
    {
        SystemAccessPageWorld w(K::users);
        *w.denied = {A::read};
        QVERIFY(w.open());
        QVERIFY(w.screenshot(QStringLiteral("system-users-no-access")));
    }
    {
        SystemAccessPageWorld w(K::users);
        QVERIFY(w.open());
        w.page->dialogs()->openEditor(nullptr);
        QVERIFY(waitUntil(
            [&] { return w.shown<DesktopSystemUserFields>(QStringLiteral("system-user-fields")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-user-editor-new")));
    }
    {
        SystemAccessPageWorld w(K::roles);
        QVERIFY(w.open());
        QVERIFY(w.screenshot(QStringLiteral("system-roles-page")));
        w.page->dialogs()->openEditor(w.record(QStringLiteral("2")));
        QVERIFY(waitUntil(
            [&] { return w.shown<DesktopSystemRoleFields>(QStringLiteral("system-role-fields")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-role-editor")));
    }
    {
        // The export's button reads "正在导出" while it runs.
        SystemAccessPageWorld w(K::roles);
        QVERIFY(w.open());
        // Holds the export open long enough for the picture to be taken while it is running.
        w.f.service.fault("POST", "/system/role/export", Fault::delay(300));
        w.page->dialogs()->exportList();
        QVERIFY(w.page->dialogs()->isExporting());
        QVERIFY(w.screenshot(QStringLiteral("system-roles-exporting")));
        // Lets the delayed export finish before the world it writes to is destroyed.
        QVERIFY(w.idle());
    }
    {
        SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
        // Scope "2" is the one that shows the department tree, and 101 is checked in it from the
        // start. The seed is changed before the world is built, so the editor loads it this way.
        seed.roles[1]["dataScope"] = "2";
        seed.roles[1]["deptIds"] = nlohmann::ordered_json::array({101});
        SystemAccessPageWorld w(K::roles, seed);
        QVERIFY(w.open());
        w.page->dialogs()->openEditor(w.record(QStringLiteral("2")), true);
        QVERIFY(waitUntil(
            [&] { return w.shown<DesktopSystemRoleFields>(QStringLiteral("system-role-scope-fields")); }));
        QVERIFY(w.screenshot(QStringLiteral("system-role-data-scope")));
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the code that moc
// generates for it is included below, after the class is complete.
APP_TEST_MAIN(TestDesktopSystemAccessPage)
#include "test_desktop_system_access_page.moc"
