/*
 * Runs the menu management page in a real window over a service seeded by the test, and works it
 * through its buttons, row actions, filters and dialogs. MenuPageWorld owns the service, the
 * controller, the saved workspace context and the page, and shares one set of denied actions
 * between controller and page, so rights can change while the page is open. Tests open the page,
 * wait until it is idle, act through the helpers and then compare widgets, controller state and
 * the requests received. The context and controller outlive a page, so one test closes the page
 * and opens another to see its state restored.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/system_config/menus/pages/desktop_system_menu_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_menu_view.h"
#include "kit/select/desktop_option_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/tree/desktop_tree.h"

#include "service/fault.h"
#include "service/system_menu_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <memory>
#include <set>

namespace {

using A = SystemMenuAction;
using MenuPageOption = QPair<QString, QString>;

// The menu management page over the local service, with rights the test changes while it runs.
struct MenuPageWorld
{
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    // Shared by pointer, so emptying or refilling the set changes the answers of the checks
    // already handed to the controller and the page.
    std::shared_ptr<std::set<A>> denied = std::make_shared<std::set<A>>();
    std::unique_ptr<DesktopSystemMenuController> controller;
    // Kept apart from the page, which leaves its filters and open rows here when it is destroyed,
    // for the next page to pick up.
    std::unique_ptr<DesktopWorkspaceContextController> context =
        std::make_unique<DesktopWorkspaceContextController>();
    std::unique_ptr<DesktopSystemMenuPage> page;
    QList<bool> busyReports;

    // Takes the records as a parameter so that a test can alter one before the service starts.
    explicit MenuPageWorld(std::vector<nlohmann::ordered_json> menus = sampleSystemMenuRecords())
    {
        SystemAccessRoutesSeed seed = sampleSystemAccessSeed();
        seed.menuRecords = std::move(menus);
        routes = installSystemAccessRoutes(f.service, std::move(seed));
        installSystemMenuRoutes(f.service, routes);
        f.service.start();
        f.signIn();
        // The lambda gets its own copy of the pointer, so the set lives as long as the check that
        // reads it.
        auto blocked = denied;
        controller = std::make_unique<DesktopSystemMenuController>(
            DesktopSystemMenuRepository(DesktopSystemMenuApi::scoped(
                [blocked](A action) { return !blocked->contains(action); }, *f.scope(), *f.client)));
    }
    // Ends the page while the other members are still alive. Left to the default order,
    // busyReports would go first, and the page's busy callback writes to it.
    ~MenuPageWorld() { page.reset(); }

    DesktopSystemMenuPageInputs inputs()
    {
        DesktopSystemMenuPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = context.get();
        auto blocked = denied;
        inputs.allowed = [blocked](A action) { return !blocked->contains(action); };
        // Functions cannot be compared with one another, so the signature is worked out anew from
        // the current rights and shows the page when they have changed.
        inputs.signature = systemActionSignature<A>(inputs.allowed);
        inputs.onBusyChanged = [this](bool busy) { busyReports.append(busy); };
        return inputs;
    }
    // Can be called again after the page was reset. The new page then gets the same controller and
    // context.
    bool open()
    {
        page = std::make_unique<DesktopSystemMenuPage>(inputs());
        page->resize(1500, 860);
        page->show();
        return idle() && waitUntil([this] { return page->isRestored(); });
    }
    bool idle()
    {
        // Being neither loading nor busy is not enough, as that is also true before the first load
        // starts. There must be records, an error, or no right to read. A search that finds
        // nothing therefore does not count as idle, and the page must exist.
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isBusy() &&
                   (!controller->records().isEmpty() || !page->can(A::read) || controller->error());
        });
    }
    // Replaces the denied set rather than adding to it, so an action left out of the new set is
    // allowed again.
    void deny(std::set<A> actions)
    {
        *denied = std::move(actions);
        page->setInputs(inputs());
        QTest::qWait(30);
    }
    QWidget *root() const { return page->window(); }
    // Several widgets can share a name, so the search goes from the last one back and takes the
    // first that is visible. If none is, it returns a hidden one, and null when the name is not
    // there at all; callers that need a visible widget must check that themselves.
    template <typename T>
    T *find(const QString &name) const
    {
        const QList<T *> all = root()->findChildren<T *>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(root())) {
                return *it;
            }
        }
        return all.isEmpty() ? nullptr : all.first();
    }
    // Waits for the dialog to show and returns null if it does not. A dialog of that name that is
    // still around but hidden is passed over.
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *each : root()->findChildren<DesktopModalDialog *>(name)) {
                if (each->isVisible()) {
                    found = each;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Asks for both signs of closing: no visible dialog of that name, and no dialog still
    // registered with the page.
    bool dialogGone(const QString &name) const
    {
        return waitUntil([&] {
            for (DesktopModalDialog *each : root()->findChildren<DesktopModalDialog *>(name)) {
                if (each->isVisible()) {
                    return false;
                }
            }
            return page->dialogs()->openDialog() == nullptr;
        });
    }
    // The table's rows by name, each indented by two spaces a level.
    QStringList shownRows() const
    {
        QStringList rows;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            // A row at depth 2, such as 用户新增, comes out with four spaces before its name.
            rows.append(QString(row.tree.depth * 2, QLatin1Char(' ')) + row.cells.value(0));
        }
        return rows;
    }
    // Asks the last column's builder directly, with a row that carries nothing but its id. The
    // answer depends on the id alone, so the row may sit inside a closed branch.
    QStringList rowActions(const QString &id) const
    {
        QStringList tips;
        if (const std::optional<DesktopTableCell> cell =
                page->table()->columns().last().cellBuilder({id, {}, {}}, 0)) {
            for (const DesktopTableCellAction &action : cell->actions) {
                tips << action.tooltip;
            }
        }
        return tips;
    }
    // The row must have an actions cell, as it is used unchecked. A tooltip that matches nothing,
    // or an action without a handler, does nothing, and the test notices when the expected dialog
    // does not appear.
    void runRowAction(const QString &id, const QString &tip) const
    {
        const std::optional<DesktopTableCell> cell =
            page->table()->columns().last().cellBuilder({id, {}, {}}, 0);
        for (const DesktopTableCellAction &action : cell->actions) {
            if (action.tooltip == tip && action.onPressed) {
                action.onPressed();
            }
        }
    }
    QAbstractButton *tool(const char *part) const
    {
        return find<QAbstractButton>(QStringLiteral("system-menu-page-") + QLatin1String(part));
    }
    // The form's field of a key, shown or not.
    DesktopFormField *field(const char *key) const
    {
        return find<DesktopFormField>(QStringLiteral("menu-") + QLatin1String(key) +
                                      QStringLiteral("-field"));
    }
    // The keys are walked in a fixed order, so a comparison tells which fields are shown but says
    // nothing about where they stand in the form.
    QStringList shownFields() const
    {
        QStringList keys;
        for (const char *key :
             {"parentId", "menuType", "icon", "menuName", "orderNum", "isFrame", "path", "component",
              "queryParam", "perms", "isCache", "visible", "status", "remark"}) {
            if (DesktopFormField *each = field(key); each && each->isVisibleTo(root())) {
                keys << QLatin1String(key);
            }
        }
        return keys;
    }
    // Setting the text is a change by the program, so the edit signal is sent by hand to stand in
    // for the user's typing.
    void type(const char *key, const QString &text) const
    {
        auto *input =
            find<DesktopTextInput>(QStringLiteral("menu-") + QLatin1String(key) + QStringLiteral("-input"));
        input->setText(text);
        emit input->textEdited(text);
    }
    // Picks by row in the open menu, which is not the index among the options. With shown indexes
    // {2, 5} and the value at option 5, row 1 is picked. A value that is not offered picks
    // nothing.
    void choose(const char *key, const QString &value) const
    {
        auto *select =
            find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-") + QLatin1String(key));
        const QList<MenuPageOption> &options = select->options();
        select->openMenu();
        const QList<int> shown = select->shownIndexes();
        for (int row = 0; row < shown.size(); ++row) {
            if (options.at(shown.at(row)).first == value) {
                select->listView()->pick(row);
            }
        }
        QTest::qWait(20);
    }
    bool screenshot(const QString &name) const
    {
        // Gives layout and painting time to settle before the window is saved.
        QTest::qWait(150);
        return saveScreenArtifact(root(), name + QStringLiteral(".png"));
    }
};

// The bar between the texts keeps a search from matching across two neighbouring widgets.
QString menuPageTexts(QWidget *widget)
{
    return shownTexts(widget).join(QLatin1Char('|'));
}

} // namespace

class TestDesktopSystemMenuPage final : public QObject
{
    Q_OBJECT

private slots:
    void withoutReadShowsNoAccess();
    void treeExpandsAndCollapses();
    void filtersApplyOnSearchAndTheTabComesBack();
    void actionsFollowTheRights();
    void formFieldsFollowTheType();
    void formDiscardAndRefusedSave();
    void newSubMenuStartsUnderItsRow();
    void singleDeletion();
    void cascadeDeletionInTwoSteps();
    void rightsChangeDismissesOrSuspends();
    void screenshots();
};

void TestDesktopSystemMenuPage::withoutReadShowsNoAccess()
{
    MenuPageWorld w;
    *w.denied = {A::read};
    // The right is taken away before the page exists, so the page has no moment in which it could
    // load.
    QVERIFY(w.open());
    auto *view = w.find<DesktopStateView>(QStringLiteral("system-menu-page-no-access"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->message(), QStringLiteral("暂无菜单管理权限"));
    // Not one request of any kind was made, so the list was not asked for and then hidden.
    QCOMPARE(w.f.service.requestCount(), 0u);
}

void TestDesktopSystemMenuPage::treeExpandsAndCollapses()
{
    std::vector<nlohmann::ordered_json> menus = sampleSystemMenuRecords();
    // Record 5 is 菜单管理. Its status of 2 is one the page has no wording for, which the check of the
    // status column relies on further down.
    menus[5]["status"] = "2";
    MenuPageWorld w(menus);
    QVERIFY(w.open());
    QCOMPARE(w.shownRows(), (QStringList{"系统管理", "项目管理"}));
    QVERIFY(w.page->table()->minimumWidth() >= 0);
    w.page->toggleExpanded(QStringLiteral("1"));
    QCOMPARE(w.shownRows(), (QStringList{"系统管理", "  用户管理", "  角色管理", "  菜单管理", "项目管理"}));
    // Some open: all close; none open: every one opens.
    w.tool("expand")->click();
    QCOMPARE(w.shownRows(), (QStringList{"系统管理", "项目管理"}));
    w.tool("expand")->click();
    QCOMPARE(w.shownRows(),
             (QStringList{"系统管理", "  用户管理", "    用户新增", "    用户删除", "  角色管理",
                          "  菜单管理", "项目管理", "  项目立项", "  项目成本"}));
    // Counted over the fully open tree: 系统管理 is row 0, its child 用户管理 with two children takes 1 to
    // 3, 角色管理 is 4 and 菜单管理 is 5.
    const DesktopTableRowData &unknown = w.page->table()->rows().at(5);
    QCOMPARE(unknown.cells.value(5), QStringLiteral("未知状态"));
    QCOMPARE(w.page->table()->rows().at(4).cells.value(5), QStringLiteral("正常"));
    // The indent stops at 150 pixels.
    DesktopTableTreeLook look;
    look.indent = 18;
    look.maxIndent = 150;
    // Ten levels at 18 pixels would be 180, which is cut to 150. Two levels give 36 and stay under
    // the limit.
    QCOMPARE(look.indentOf(10), 150);
    QCOMPARE(look.indentOf(2), 36);
    QCOMPARE(w.rowActions(QStringLiteral("100")), (QStringList{"修改", "新增子菜单", "删除"}));
}

void TestDesktopSystemMenuPage::filtersApplyOnSearchAndTheTabComesBack()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    const std::size_t lists = w.f.service.requestCount("GET", "/system/menu/list");
    w.find<DesktopTextFilter>(QStringLiteral("system-menu-page-filter-name"))
        ->setText(QStringLiteral("用户"));
    QVERIFY(chooseOption(w.find<DesktopSelectFilter>(QStringLiteral("system-menu-page-filter-status")),
                         QStringLiteral("0")));
    // Leaves time for an unwanted request to turn up, since changing a filter must send nothing
    // until the search.
    QTest::qWait(50);
    QCOMPARE(w.f.service.requestCount("GET", "/system/menu/list"), lists);
    w.page->search();
    QVERIFY(w.idle());
    const ServiceRequest searched = w.f.service.requests("GET", "/system/menu/list").back();
    QCOMPARE(searched.queryValue("menuName"), std::optional<std::string>("用户"));
    QCOMPARE(searched.queryValue("status"), std::optional<std::string>("0"));
    // Its parent 系统管理 does not match the filter, so 用户管理 stands at the top level. The matching
    // children are there too, but their branch is closed.
    QCOMPARE(w.shownRows(), (QStringList{"用户管理"}));
    w.page->toggleExpanded(QStringLiteral("100"));
    // Typed and not searched: the draft comes back with the tab.
    w.find<DesktopTextFilter>(QStringLiteral("system-menu-page-filter-name"))
        ->setText(QStringLiteral("角色"));
    // Destroys the page. The call to reset through the arrow further down is the page's own and
    // clears its filters.
    w.page.reset();
    const auto &filters = w.context->snapshot().filters();
    // Drafts are saved under a "draft:" prefix, apart from the applied filter, which the
    // controller keeps.
    QCOMPARE(filters.value(QStringLiteral("draft:menuName")), QStringLiteral("角色"));
    QCOMPARE(filters.value(QStringLiteral("draft:status")), QStringLiteral("0"));
    QCOMPARE(filters.value(QStringLiteral("expanded")), QStringLiteral("100"));
    QVERIFY(w.open());
    QCOMPARE(w.find<DesktopTextFilter>(QStringLiteral("system-menu-page-filter-name"))->text(),
             QStringLiteral("角色"));
    // The restored draft is not applied by itself: the field reads 角色 while the list still answers
    // to 用户.
    QCOMPARE(w.controller->appliedName(), QStringLiteral("用户"));
    QCOMPARE(w.shownRows(), (QStringList{"用户管理", "  用户新增", "  用户删除"}));
    w.page->reset();
    QVERIFY(w.idle());
    // After the reset the name is left out of the query altogether instead of being sent empty.
    QVERIFY(!w.f.service.requests("GET", "/system/menu/list").back().queryValue("menuName"));
}

void TestDesktopSystemMenuPage::actionsFollowTheRights()
{
    MenuPageWorld w;
    *w.denied = {A::create};
    QVERIFY(w.open());
    QVERIFY(!w.tool("create")->isVisibleTo(w.root()));
    QVERIFY(w.tool("cascade-delete")->isVisibleTo(w.root()));
    QCOMPARE(w.rowActions(QStringLiteral("1")), (QStringList{"修改", "删除"}));
    // Creating is allowed again by this call, since the new set does not name it.
    w.deny({A::delete_, A::edit});
    QVERIFY(w.tool("create")->isVisibleTo(w.root()));
    QVERIFY(!w.tool("cascade-delete")->isVisibleTo(w.root()));
    QCOMPARE(w.rowActions(QStringLiteral("1")), (QStringList{"新增子菜单"}));
    // Nothing opens while a write runs. The rights change may reload the page; the write starts after.
    w.deny({});
    QVERIFY(w.idle());
    // The delay keeps the write running while the checks below look at the page.
    w.f.service.fault("DELETE", "/system/menu/1001", Fault::delay(300));
    auto removing = w.controller->remove({QStringLiteral("1001")}, false);
    QVERIFY(w.busyReports.contains(true));
    QVERIFY(!w.tool("create")->isEnabled());
    // Goes past the disabled button straight to the dialogs, which must refuse on their own while
    // the controller is busy.
    w.page->dialogs()->openForm(QString(), QStringLiteral("0"));
    QVERIFY(!w.page->dialogs()->isOpen());
    QVERIFY(waitForTask(removing));
    QVERIFY(w.idle());
    QCOMPARE(w.busyReports.last(), false);
}

void TestDesktopSystemMenuPage::formFieldsFollowTheType()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.tool("create")->click();
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-form-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return w.field("menuName") && w.field("menuName")->isVisibleTo(w.root()); }));
    QCOMPARE(dialog->title(), QStringLiteral("新增菜单"));
    // A new menu: under 主类目, a directory, order 1, no external link, shown, in use.
    auto *parent = w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-parentId"));
    QCOMPARE(parent->value()->second, QStringLiteral("主类目"));
    // Options show their depth by a leading full-width space, one for a menu directly under 主类目.
    QCOMPARE(parent->options().at(1).second, QString(QChar(0x3000)) + QStringLiteral("系统管理"));
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-menuType"))->value()->second,
             QStringLiteral("目录"));
    QCOMPARE(w.find<DesktopTextInput>(QStringLiteral("menu-orderNum-input"))->text(), QStringLiteral("1"));
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-isFrame"))->value()->second,
             QStringLiteral("否"));
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-visible"))->value()->second,
             QStringLiteral("显示"));
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-status"))->value()->second,
             QStringLiteral("正常"));
    // A directory has no use for component, query, permission or cache fields, so they are hidden
    // until the type changes.
    QCOMPARE(w.shownFields(), (QStringList{"parentId", "menuType", "icon", "menuName", "orderNum", "isFrame",
                                           "path", "visible", "status"}));
    // Filled in while the field is shown. The button type hides it later, and the value must still
    // reach the request.
    w.type("path", QStringLiteral("logs"));
    w.choose("menuType", QStringLiteral("C"));
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-menuType"))->value()->second,
             QStringLiteral("菜单"));
    QCOMPARE(w.shownFields(),
             (QStringList{"parentId", "menuType", "icon", "menuName", "orderNum", "isFrame", "path",
                          "component", "queryParam", "perms", "isCache", "visible", "status"}));
    // Hiding the menu brings up the remark field and showing it again takes the field away, but
    // the text typed in between is kept.
    w.choose("visible", QStringLiteral("1"));
    QVERIFY(w.shownFields().contains(QStringLiteral("remark")));
    w.type("remark", QStringLiteral("/system/log"));
    w.choose("visible", QStringLiteral("0"));
    QVERIFY(!w.shownFields().contains(QStringLiteral("remark")));
    w.choose("menuType", QStringLiteral("F"));
    QCOMPARE(w.shownFields(),
             (QStringList{"parentId", "menuType", "menuName", "orderNum", "perms", "status"}));
    w.type("menuName", QStringLiteral("日志导出"));
    w.choose("parentId", QStringLiteral("100"));
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    QVERIFY(w.idle());
    // Hidden fields keep what they held and go with the rest.
    const std::string body = w.f.service.requests("POST", "/system/menu").back().body;
    // The path and remark are sent although a button shows neither field, and so is the cache
    // flag. The component, query and permission fields were not filled in and are absent. The
    // parent goes out as a string and the order as a number.
    QCOMPARE(
        QString::fromStdString(body),
        QStringLiteral(R"({"parentId":"100","menuName":"日志导出","icon":"","menuType":"F","isFrame":"1",)"
                       R"("isCache":"0","visible":"0","status":"0","path":"logs","remark":"/system/log",)"
                       R"("orderNum":1})"));
    QVERIFY(!w.controller->isFormOpen());
}

void TestDesktopSystemMenuPage::formDiscardAndRefusedSave()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.runRowAction(QStringLiteral("101"), QStringLiteral("修改"));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-form-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return w.field("menuName") && w.field("menuName")->isVisibleTo(w.root()); }));
    QCOMPARE(dialog->title(), QStringLiteral("修改菜单"));
    // The edited menu and those under it are no parents.
    QStringList parents;
    for (const MenuPageOption &option :
         w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-parentId"))->options()) {
        parents << option.first;
    }
    // 100 is a sibling of 101 and stays on offer, so the list drops the edited branch and not the
    // whole level.
    QVERIFY(!parents.contains(QStringLiteral("101")) && parents.contains(QStringLiteral("100")));
    // A clean form closes at once.
    dialog->cancelButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    w.runRowAction(QStringLiteral("101"), QStringLiteral("修改"));
    dialog = w.dialog(QStringLiteral("menu-form-dialog"));
    QVERIFY(waitUntil([&] { return w.field("menuName") && w.field("menuName")->isVisibleTo(w.root()); }));
    // Not a number, so the form's own check refuses it before a PUT is sent, and the typed text
    // stays for correction.
    w.type("orderNum", QStringLiteral("x"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return menuPageTexts(dialog).contains(QStringLiteral("Invalid argument(s): 显示排序须为非负整数"));
    }));
    QCOMPARE(w.f.service.requestCount("PUT", "/system/menu"), 0u);
    QCOMPARE(w.find<DesktopTextInput>(QStringLiteral("menu-orderNum-input"))->text(), QStringLiteral("x"));
    // The form now differs from what was loaded, so cancelling does not close it. The same dialog
    // turns into a question, and cancelling that returns to the form.
    dialog->cancelButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("放弃未保存修改？"));
    QVERIFY(menuPageTexts(dialog).contains(QStringLiteral("有未保存的修改，确定放弃吗？")));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("放弃修改"));
    dialog->cancelButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("修改菜单"));
    w.type("orderNum", QStringLiteral("5"));
    // Sets a fixed reply for this method and path, so the save gets past the local check and is
    // refused by the service instead.
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        seed.replies["PUT /system/menu"] = {{"code", 500}, {"msg", "修改菜单'角色管理'失败，菜单名称已存在"}};
    });
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return menuPageTexts(dialog).contains(QStringLiteral("菜单名称已存在")); }));
    QCOMPARE(w.find<DesktopTextInput>(QStringLiteral("menu-orderNum-input"))->text(), QStringLiteral("5"));
    QVERIFY(w.screenshot(QStringLiteral("system-menu-form-refused")));
    // Without the fixed reply the next PUT reaches the stored records again.
    w.routes->change([](SystemAccessRoutesSeed &seed) { seed.replies.clear(); });
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    QVERIFY(w.idle());
    // Record 4 is menu 101. The dump has no quotes around the 5, so the order was stored as a
    // number.
    QCOMPARE(w.routes->seed().menuRecords.at(4)["orderNum"].dump(), std::string("5"));
}

void TestDesktopSystemMenuPage::newSubMenuStartsUnderItsRow()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.runRowAction(QStringLiteral("2"), QStringLiteral("新增子菜单"));
    QVERIFY(w.dialog(QStringLiteral("menu-form-dialog")));
    QVERIFY(waitUntil([&] { return w.field("menuName") && w.field("menuName")->isVisibleTo(w.root()); }));
    // The parent comes from the row the action was run on, in place of the top level that the
    // toolbar button starts with.
    QCOMPARE(w.find<DesktopOptionSelect<MenuPageOption>>(QStringLiteral("menu-parentId"))->value()->first,
             QStringLiteral("2"));
    QCOMPARE(w.page->dialogs()->openAction(), std::optional<A>(A::create));
    // Closing from code must clear the form in the controller as well as the dialog on screen.
    w.page->dialogs()->dismiss();
    QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    QVERIFY(!w.controller->isFormOpen());
}

void TestDesktopSystemMenuPage::singleDeletion()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.runRowAction(QStringLiteral("1"), QStringLiteral("删除"));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-delete-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil(
        [&] { return menuPageTexts(dialog).contains(QStringLiteral("确定删除菜单“系统管理”吗？")); }));
    QCOMPARE(dialog->title(), QStringLiteral("删除菜单"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认删除"));
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return menuPageTexts(dialog).contains(QStringLiteral("存在子菜单,不允许删除")); }));
    // The refused deletion leaves the question open with the service's message in it, and the user
    // closes it.
    QVERIFY(dialog->isVisible());
    dialog->cancelButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-delete-dialog")));
    // Scrolled down the open tree, a delete leaves it where it was.
    w.tool("expand")->click();
    QVERIFY(waitUntil([&] { return w.shownRows().size() > 6; }));
    // Made small enough for the open tree to overflow, as without a scroll range there would be no
    // position to keep.
    w.page->resize(1400, 460);
    QScrollBar *bar = w.page->table()->bodyView()->verticalScrollBar();
    QVERIFY(waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    const int offset = bar->value();
    w.runRowAction(QStringLiteral("1001"), QStringLiteral("删除"));
    dialog = w.dialog(QStringLiteral("menu-delete-dialog"));
    // The button is enabled once the dialog is ready to delete, so clicking earlier would do
    // nothing.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-delete-dialog")));
    QVERIFY(w.idle());
    QCOMPARE(w.f.service.requestCount("DELETE", "/system/menu/1001"), 1u);
    QCOMPARE(w.controller->records().size(), 8);
    // One row less can lower the maximum, and the bar then stops there. An old offset of 100 with
    // a new maximum of 70 must give 70. Being above zero rules out a reload that jumps back to the
    // top.
    QVERIFY2(
        bar->value() > 0 && bar->value() == std::min(offset, bar->maximum()),
        qPrintable(QStringLiteral("%1 of %2, was %3").arg(bar->value()).arg(bar->maximum()).arg(offset)));
}

void TestDesktopSystemMenuPage::cascadeDeletionInTwoSteps()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.tool("cascade-delete")->click();
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-delete-dialog"));
    QVERIFY(dialog);
    DesktopTree *tree = nullptr;
    // The lookup can return a tree that exists but is still hidden, so visibility is checked as
    // well. The pointer is used again after the second step, so going forward and back must keep
    // the same widget.
    QVERIFY(waitUntil([&] {
        tree = w.find<DesktopTree>(QStringLiteral("menu-delete-tree"));
        return tree && tree->isVisibleTo(w.root());
    }));
    QCOMPARE(dialog->title(), QStringLiteral("级联删除菜单"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("下一步"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(
        menuPageTexts(dialog).contains(QStringLiteral("选择待删除菜单，勾选上级会同时选中其全部子菜单。")));
    // Ticking the directory ticks everything below it, down to 1002 two levels further.
    tree->clickCheckBox(QStringLiteral("1"));
    QCOMPARE(tree->stateOf(QStringLiteral("1002")), std::optional<bool>(true));
    tree->clickCheckBox(QStringLiteral("102"));
    // The directory is half ticked and left out.
    QCOMPARE(tree->stateOf(QStringLiteral("1")), std::nullopt);
    QVERIFY(dialog->confirmButton()->isEnabled());
    QVERIFY(w.screenshot(QStringLiteral("system-menu-cascade-select")));
    dialog->confirmButton()->click();
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认删除"));
    auto *list = w.find<QLabel>(QStringLiteral("menu-delete-list"));
    // The menus are named in tree order, parents before children, and the ids in the DELETE path
    // below follow the same order: 100, 1001, 1002, 101.
    QCOMPARE(list->text(), QStringLiteral("用户管理\n用户新增\n用户删除\n角色管理"));
    QVERIFY(menuPageTexts(dialog).contains(QStringLiteral("将删除以下菜单及其子菜单，请确认删除范围：")));
    QVERIFY(w.screenshot(QStringLiteral("system-menu-cascade-confirm")));
    // Cancel goes back with the ticks kept.
    dialog->cancelButton()->click();
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("下一步"));
    QCOMPARE(tree->stateOf(QStringLiteral("101")), std::optional<bool>(true));
    dialog->confirmButton()->click();
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        seed.replies["DELETE /system/menu/cascade/100,1001,1002,101"] = {{"code", 500},
                                                                         {"msg", "菜单已分配,不允许删除"}};
    });
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return menuPageTexts(dialog).contains(QStringLiteral("菜单已分配,不允许删除")); }));
    // A refusal keeps the dialog on the second step, so the same choice can be confirmed again
    // without going back.
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认删除"));
    w.routes->change([](SystemAccessRoutesSeed &seed) { seed.replies.clear(); });
    dialog->confirmButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-delete-dialog")));
    QVERIFY(w.idle());
    // One request was refused and one accepted, both for the same path.
    QCOMPARE(w.f.service.requestCount("DELETE", "/system/menu/cascade/100,1001,1002,101"), 2u);
    // Nine records less four. 系统管理 stays, since it was half ticked, along with 菜单管理 and the three
    // project menus.
    QCOMPARE(w.controller->records().size(), 5);
}

void TestDesktopSystemMenuPage::rightsChangeDismissesOrSuspends()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    w.page->toggleExpanded(QStringLiteral("1"));
    w.runRowAction(QStringLiteral("100"), QStringLiteral("修改"));
    QVERIFY(w.dialog(QStringLiteral("menu-form-dialog")));
    // Another right going keeps the dialog, its own closes it.
    w.deny({A::delete_});
    QVERIFY(w.page->dialogs()->isOpen());
    // Gives back deletion and takes away editing, which is the right the open dialog was opened
    // with.
    w.deny({A::edit});
    QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    QVERIFY(!w.controller->isFormOpen());
    w.deny({A::read});
    // Losing the right to read suspends the controller, which drops the records it held instead of
    // just covering them.
    QVERIFY(waitUntil([&] { return w.controller->records().isEmpty(); }));
    QVERIFY(w.find<DesktopStateView>(QStringLiteral("system-menu-page-no-access"))->isVisible());
    QVERIFY(w.page->expandedRows().isEmpty());
    QVERIFY(w.screenshot(QStringLiteral("system-menu-no-access")));
    w.deny({});
    QVERIFY(w.idle());
    // The rows return closed, although 系统管理 was open before, because the open rows were dropped
    // along with the right.
    QCOMPARE(w.shownRows(), (QStringList{"系统管理", "项目管理"}));
}

void TestDesktopSystemMenuPage::screenshots()
{
    MenuPageWorld w;
    QVERIFY(w.open());
    QVERIFY(w.screenshot(QStringLiteral("system-menu-collapsed")));
    w.tool("expand")->click();
    QVERIFY(w.screenshot(QStringLiteral("system-menu-expanded")));
    // Each menu type shows a different set of fields, so the form is saved once per type under its
    // own file name.
    for (const auto &[type, name] :
         {std::pair{"M", "directory"}, std::pair{"C", "menu"}, std::pair{"F", "button"}}) {
        w.tool("create")->click();
        DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-form-dialog"));
        QVERIFY(waitUntil([&] { return w.field("menuName") && w.field("menuName")->isVisibleTo(w.root()); }));
        w.choose("menuType", QString::fromLatin1(type));
        w.type("menuName", QStringLiteral("操作日志"));
        QVERIFY(w.screenshot(QStringLiteral("system-menu-form-") + QLatin1String(name)));
        // The typed name makes the form unsaved, so the first click raises the question and the
        // second one discards. The dialog must be gone before the next round opens another.
        dialog->cancelButton()->click();
        dialog->confirmButton()->click();
        QVERIFY(w.dialogGone(QStringLiteral("menu-form-dialog")));
    }
    w.runRowAction(QStringLiteral("1001"), QStringLiteral("删除"));
    DesktopModalDialog *dialog = w.dialog(QStringLiteral("menu-delete-dialog"));
    // The picture is taken once the question is ready to be confirmed, and the deletion is then
    // cancelled.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    QVERIFY(w.screenshot(QStringLiteral("system-menu-delete-question")));
    dialog->cancelButton()->click();
    QVERIFY(w.dialogGone(QStringLiteral("menu-delete-dialog")));
}

APP_TEST_MAIN(TestDesktopSystemMenuPage)
#include "test_desktop_system_menu_page.moc"
