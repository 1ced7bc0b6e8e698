/*
 * Drives the workflow category page against a local HTTP service and checks its rows, dialogs,
 * sent requests and kept view state. A test builds its own CategoryPageWorld, may change the
 * stored records through `routes`, and then calls open(), which shows the page and waits until it
 * has restored and loaded. Controller and workspace context live longer than the page, so
 * resetting `page` and opening again shows what the context carried over. Page results arrive
 * later than the click that causes them, so such checks poll with waitUntil().
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_category_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/table/desktop_data_table.h"

#include "service/workflow_admin_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <memory>

namespace {

// The category page over the local service's routes, signed in to the factory domain, with rights the
// live checks answer as the test sets them.
struct CategoryPageWorld
{
    // One set of flags serves twice: as the fixed rights in the page's inputs and as the first
    // value of `live`. By default everything is granted, so a test names just the right it takes
    // away.
    struct Rights
    {
        bool read = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
    };

    // Members go in reverse order of declaration, so the fixture outlasts the controller, whose
    // API operations are made from the fixture's client.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<WorkflowAdminRouteState> routes;
    std::unique_ptr<DesktopWorkflowCategoryController> controller;
    DesktopWorkspaceContextController context;
    // Read through `this` each time a live check runs, so a change after open() reaches the page
    // without new inputs.
    Rights live;
    // Reports pile up in call order over every page the world opens; nothing clears them.
    QList<bool> busyReports;
    std::unique_ptr<DesktopWorkflowCategoryPage> page;

    // Routes are installed before sign-in, and the controller is built after it on the fixture's
    // client. `page` stays null until open(), so the helpers that look at the page need an earlier
    // open().
    CategoryPageWorld()
    {
        routes = installWorkflowAdminRoutes(fixture.service, sampleWorkflowAdminSeed());
        fixture.signIn();
        controller = std::make_unique<DesktopWorkflowCategoryController>(DesktopWorkflowCategoryRepository(
            DesktopWorkflowCategoryApi(ApiOperations::of(*fixture.client))));
    }
    // The page's inputs hold raw pointers to `controller` and `context`, and its callbacks use
    // `live` and `busyReports`. Dropping the page first keeps that order even if the members are
    // rearranged.
    ~CategoryPageWorld() { page.reset(); }

    // The plain flags are copied and stay as given, while the callbacks look up `live` at each
    // call. They capture `this`, so the world must stay in place for as long as a page holds them.
    DesktopBaseDataAccess access(Rights flags)
    {
        DesktopBaseDataAccess result;
        result.read = flags.read;
        result.create = flags.create;
        result.edit = flags.edit;
        result.remove = flags.remove;
        result.canReadNow = [this] { return live.read; };
        result.canCreateNow = [this] { return live.create; };
        result.canEditNow = [this] { return live.edit; };
        result.canDeleteNow = [this] { return live.remove; };
        result.canExportNow = [] { return false; };
        return result;
    }

    bool open() { return open(Rights()); }
    // Sets `live` before the page is built, so a check made during construction already gets the
    // new answers. A second call builds the new page before the assignment destroys the old one;
    // tests that reopen therefore reset `page` first, so that the old page is gone when the new
    // one starts from the context.
    bool open(Rights flags)
    {
        live = flags;
        DesktopWorkflowCategoryPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        inputs.busy = [this](bool busy) { busyReports.append(busy); };
        page = std::make_unique<DesktopWorkflowCategoryPage>(std::move(inputs));
        page->resize(1400, 860);
        page->show();
        // Both conditions count: rows compared before the kept state is restored or before the
        // load ends would be those of a passing state.
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    // Searches below the page's top-level window, not just the page, so dialogs parented to that
    // window are found too. Hidden widgets are skipped, the last visible match wins, and null
    // means that none is showing.
    template <typename T>
    T *find(const QString &name) const
    {
        T *found = nullptr;
        for (T *widget : page->window()->findChildren<T *>(name)) {
            if (widget->isVisible()) {
                found = widget;
            }
        }
        return found;
    }
    // Polls until the dialog is visible and gives null if that does not happen in time, so callers
    // verify the pointer before using it.
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *shown = nullptr;
        waitUntil([&] { return (shown = find<DesktopModalDialog>(name)) != nullptr; });
        return shown;
    }
    // Ids in table order. Rows below a folded category are absent, which is how the tests see
    // folding.
    QStringList rowIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    }
    // Asks the last column's builder for the cell directly instead of reading painted widgets. The
    // row passed in carries an id and nothing else, so the builder has to find the category by
    // that id. No cell gives an empty list.
    QStringList rowActions(const QString &id) const
    {
        QStringList tips;
        if (const auto cell = page->table()->columns().last().cellBuilder({id, {}, {}}, 0)) {
            for (const DesktopTableCellAction &action : cell->actions) {
                tips << action.tooltip;
            }
        }
        return tips;
    }
    // Presses the action whose tooltip equals `tip`. Without a match nothing happens, and the test
    // fails later at the dialog that does not appear. The row must have an action cell.
    void runRowAction(const QString &id, const QString &tip) const
    {
        const auto cell = page->table()->columns().last().cellBuilder({id, {}, {}}, 0);
        for (const DesktopTableCellAction &action : cell->actions) {
            if (action.tooltip == tip && action.onPressed) {
                action.onPressed();
            }
        }
    }
    // Field names get an "-input" suffix: "category-name" looks for "category-name-input". Null
    // means the field is not showing.
    QLineEdit *input(const QString &name) const
    {
        auto *box = find<DesktopTextInput>(name + QStringLiteral("-input"));
        return box ? box->lineEdit() : nullptr;
    }
    // Replaces the field's content: the old text is selected and removed with Backspace before the
    // new one goes in, so "1.5" typed over "0" gives "1.5" and not "01.5". The field must be
    // showing.
    void type(const QString &name, const QString &text) const
    {
        QLineEdit *line = input(name);
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // Key clicks carry Latin-1 alone; other text comes in as typed all at once.
        const bool latin =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        // The bound is 0x80, so pure ASCII is sent key by key, as with "1.5", while a single
        // character beyond it, as in "财务", makes the whole text go in at once.
        if (latin) {
            QTest::keyClicks(line, text);
        } else {
            line->insert(text);
        }
    }
    QString parentShown() const
    {
        auto *parent = find<DesktopSelectInput>(QStringLiteral("category-parent-input"));
        return parent ? parent->displayText() : QStringLiteral("<none>");
    }
    // A visible dialog does not prove that its fields are there, so the name field is awaited
    // separately before a test reads or types.
    bool formReady() const
    {
        return waitUntil([this] { return input(QStringLiteral("category-name")) != nullptr; });
    }
};

// Keeps the event loop running for 80 ms so that pending layout and painting can finish, then
// captures the top-level window around the widget.
bool saveCategoryScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// Every slot makes a fresh world, so no records, rights or kept state pass from one test to the
// next.
class TestDesktopWorkflowCategoryPage final : public QObject
{
    Q_OBJECT

private slots:
    void treeOpensAndFolds();
    void filterToggleHasOneName();
    void expandAllFlips();
    void childFormSavesUnderItsParent();
    void refusedOrderKeepsTheForm();
    void pickerListsThePaths();
    void deleteQuestion();
    void deleteRemovesTheRow();
    void withoutAccess();
};

// Follows one fold through the table, the context and a second page: folding 110 hides 111 and 112
// but leaves 110 itself.
void TestDesktopWorkflowCategoryPage::treeOpensAndFolds()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    // Everything starts open and is listed depth first: 100, then 110 with 111 and 112, then 120;
    // after that 200 with 210.
    QCOMPARE(world.rowIds(), (QStringList{"100", "110", "111", "112", "120", "200", "210"}));
    QCOMPARE(world.rowActions(QStringLiteral("110")), (QStringList{"修改", "新增子分类", "删除"}));
    world.page->toggleExpanded(QStringLiteral("110"));
    QCOMPARE(world.rowIds(), (QStringList{"100", "110", "120", "200", "210"}));
    QVERIFY(saveCategoryScreen(world.page.get(), QStringLiteral("workflow-category")));
    world.page.reset();
    // The folded category comes back folded; the typed name comes back as typed.
    QVERIFY(world.context.snapshot()
                .filters()
                .value(QStringLiteral("exceptions"))
                .contains(QStringLiteral("110")));
    QVERIFY(world.open());
    QCOMPARE(world.rowIds(), (QStringList{"100", "110", "120", "200", "210"}));
    auto *fold = world.find<QWidget>(QStringLiteral("workflow-category-expand"));
    QVERIFY(fold);
    // Closing all rows leaves the two top categories, whatever was folded before.
    world.page->collapseAllRows();
    QCOMPARE(world.rowIds(), (QStringList{"100", "200"}));
}

// The filter toggle has one name, whatever the filters' state.
void TestDesktopWorkflowCategoryPage::filterToggleHasOneName()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    // Uses findChild() instead of the world's find(), so the button is found whether or not it is
    // visible.
    auto *toggle =
        world.page->findChild<DesktopListToolButton *>(QStringLiteral("workflow-category-toggle-filters"));
    QVERIFY(toggle);
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示/隐藏搜索"));
    toggle->click();
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示/隐藏搜索"));
}

// The kept state is a direction for all rows plus a list of exceptions. With rows open, exception
// 110 means folded; the flip reverses the direction and empties the list; after that, exception
// 100 means opened.
void TestDesktopWorkflowCategoryPage::expandAllFlips()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    auto *flip = world.find<DesktopButton>(QStringLiteral("workflow-category-expand"));
    QVERIFY(flip);
    // The symbol shows what the next click does: while rows are open it offers folding.
    QCOMPARE(flip->iconName(), QStringLiteral("unfold_less"));
    world.page->toggleExpanded(QStringLiteral("110"));
    // Everything closes and the folded branch is forgotten; the symbol now opens.
    flip->click();
    QVERIFY(waitUntil([&] { return world.rowIds() == QStringList{"100", "200"}; }));
    QVERIFY(waitUntil([&] { return flip->iconName() == QStringLiteral("unfold_more"); }));
    // While rows start closed, an opened one is the exception.
    world.page->toggleExpanded(QStringLiteral("100"));
    // Opening 100 shows only its direct children. 110 is still closed, so 111 and 112 stay out.
    QCOMPARE(world.rowIds(), (QStringList{"100", "110", "120", "200"}));
    QVERIFY(saveCategoryScreen(world.page.get(), QStringLiteral("workflow-category-collapsed")));
    world.page.reset();
    const DesktopWorkspaceContextSnapshot::Filters kept = world.context.snapshot().filters();
    // Filters are kept as text, so the direction is the word "false" and the exceptions are a JSON
    // list of id strings.
    QCOMPARE(kept.value(QStringLiteral("expandAll")), QStringLiteral("false"));
    QCOMPARE(kept.value(QStringLiteral("exceptions")), QStringLiteral("[\"100\"]"));
    QVERIFY(world.open());
    QCOMPARE(world.rowIds(), (QStringList{"100", "110", "120", "200"}));
    // The earlier button went with its page, so the pointer has to be looked up again.
    flip = world.find<DesktopButton>(QStringLiteral("workflow-category-expand"));
    QVERIFY(flip && flip->iconName() == QStringLiteral("unfold_more"));
    // Kept text that is no JSON list opens nothing beyond the start.
    world.page.reset();
    // Only the exceptions are spoiled; the direction stays "false". The expected result is
    // therefore the closed tree, 100 and 200, and not the fully open one.
    DesktopWorkspaceContextSnapshot::Filters broken = kept;
    broken.insert(QStringLiteral("exceptions"), QStringLiteral("{\"100\":"));
    world.context.update(world.context.snapshot().copyWith({.filters = broken}));
    QVERIFY(world.open());
    QCOMPARE(world.rowIds(), (QStringList{"100", "200"}));
}

void TestDesktopWorkflowCategoryPage::childFormSavesUnderItsParent()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    world.runRowAction(QStringLiteral("200"), QStringLiteral("新增子分类"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("workflow-category-form"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("添加流程分类"));
    QVERIFY(world.formReady());
    // 200 is a top category, so its path is just its own name.
    QCOMPARE(world.parentShown(), QStringLiteral("行政审批"));
    QCOMPARE(world.input(QStringLiteral("category-order"))->text(), QStringLiteral("0"));
    // This dialog puts its confirm button before the cancel button, unlike the others.
    QVERIFY(dialog->confirmButton()->mapTo(dialog, QPoint()).x() <
            dialog->cancelButton()->mapTo(dialog, QPoint()).x());
    world.type(QStringLiteral("category-name"), QStringLiteral("财务"));
    world.type(QStringLiteral("category-order"), QStringLiteral("1.5"));
    QVERIFY(saveCategoryScreen(dialog, QStringLiteral("workflow-category-form")));
    dialog->confirmButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.find<DesktopModalDialog>(QStringLiteral("workflow-category-form")); }));
    // The body is compared as text, which pins the key order, the parent id as a string and the
    // order as the number 1.5, not "1.5".
    QCOMPARE(world.fixture.service.requests("POST", "/workflow/category").back().body,
             std::string(R"({"parentId":"200","categoryName":"财务","orderNum":1.5})"));
    // Seven seeded categories and the new one make eight.
    QVERIFY(waitUntil([&] { return world.rowIds().size() == 8; }));
    QVERIFY(!world.controller->isFormOpen());
    // One save reports true and then false; opening the page and the form adds no report.
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));
}

void TestDesktopWorkflowCategoryPage::refusedOrderKeepsTheForm()
{
    WorkflowAdminRoutesSeed seed = sampleWorkflowAdminSeed();
    CategoryPageWorld world;
    // A category whose parent the tree does not return.
    world.routes->change([](WorkflowAdminRoutesSeed &stored) {
        stored.categories.push_back(workflowCategoryRecord(500, 999, "孤立分类", 3));
    });
    // The extra record was stored beforehand, so the page's first load already contains it.
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("500"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("workflow-category-form"));
    QVERIFY(dialog && world.formReady());
    QCOMPARE(dialog->title(), QStringLiteral("修改流程分类"));
    QCOMPARE(world.parentShown(), QStringLiteral("上级分类未在选项中返回"));
    world.type(QStringLiteral("category-order"), QStringLiteral("abc"));
    dialog->confirmButton()->click();
    // The text "abc" is turned down in the form. The checks below show that it stays in the field
    // and that no PUT was sent.
    QVERIFY(
        waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("排序必须为不小于 0 的数字")); }));
    QCOMPARE(world.input(QStringLiteral("category-order"))->text(), QStringLiteral("abc"));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/workflow/category"), std::size_t(0));
    QVERIFY(saveCategoryScreen(dialog, QStringLiteral("workflow-category-form-refused")));
    // A changed form asks before it closes.
    dialog->cancelButton()->click();
    // The order field was edited, so cancelling brings up the warning inside this same dialog
    // instead of closing it.
    QVERIFY(waitUntil([&] { return shownTexts(dialog).contains(QStringLiteral("关闭后将丢失当前修改。")); }));
}

void TestDesktopWorkflowCategoryPage::pickerListsThePaths()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("111"));
    QVERIFY(world.dialog(QStringLiteral("workflow-category-form")) && world.formReady());
    QCOMPARE(world.parentShown(), QStringLiteral("业务审批 / 项目类"));
    // Opens the picker by keyboard: the field takes the focus and Space activates it.
    world.find<DesktopSelectInput>(QStringLiteral("category-parent-input"))->setFocus();
    QTest::keyClick(world.find<DesktopSelectInput>(QStringLiteral("category-parent-input")), Qt::Key_Space);
    DesktopPickerDialog *picker = nullptr;
    QVERIFY(waitUntil([&] {
        return (picker = world.find<DesktopPickerDialog>(QStringLiteral("workflow-category-parent-picker")));
    }));
    // There are as many entries as the tree has rows. Each title is the full path, not the bare
    // name.
    QCOMPARE(picker->entries().size(), qsizetype(7));
    QCOMPARE(picker->entries().at(2).title, QStringLiteral("业务审批 / 项目类 / 立项与结算"));
    picker->setKeyword(QStringLiteral("项目类"));
    // The keyword is matched against the path, so 110 is found together with its two children,
    // whose paths contain its name.
    QCOMPARE(picker->shownEntries().size(), qsizetype(3));
    QVERIFY(saveCategoryScreen(picker, QStringLiteral("workflow-category-picker")));
    picker->setKeyword(QStringLiteral("没有这个"));
    QVERIFY(picker->shownEntries().isEmpty());
    // Clearing the keyword brings the entries back, so that 200 can be tapped.
    picker->setKeyword(QString());
    picker->tap(QStringLiteral("200"));
    QVERIFY(waitUntil([&] { return world.parentShown() == QStringLiteral("行政审批"); }));
}

// Category 100 still holds 110 and 120, so the confirmed delete is refused.
void TestDesktopWorkflowCategoryPage::deleteQuestion()
{
    CategoryPageWorld world;
    QVERIFY(world.open());
    world.runRowAction(QStringLiteral("100"), QStringLiteral("删除"));
    DesktopModalDialog *question = world.dialog(QStringLiteral("workflow-category-row-action-dialog"));
    QVERIFY(question);
    QCOMPARE(question->title(), QStringLiteral("删除流程分类"));
    QVERIFY(shownTexts(question).contains(QStringLiteral("确定删除“业务审批”吗？")));
    // The service refuses a category holding others: the question stays with its reason.
    question->confirmButton()->click();
    // `contains` on the list would need a whole text to be equal. Joining the texts first lets the
    // reason be part of a longer message.
    QVERIFY(waitUntil([&] {
        return shownTexts(question)
            .join(QLatin1Char('|'))
            .contains(QStringLiteral("存在下级分类,不允许删除"));
    }));
    QVERIFY(saveCategoryScreen(question, QStringLiteral("workflow-category-delete-refused")));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] {
        return !world.find<DesktopModalDialog>(QStringLiteral("workflow-category-row-action-dialog"));
    }));
}

void TestDesktopWorkflowCategoryPage::deleteRemovesTheRow()
{
    CategoryPageWorld world;
    // A category that holds neither categories nor definitions.
    world.routes->change([](WorkflowAdminRoutesSeed &stored) {
        stored.categories.push_back(workflowCategoryRecord(220, 200, "行政杂项", 3));
    });
    QVERIFY(world.open());
    world.runRowAction(QStringLiteral("220"), QStringLiteral("删除"));
    DesktopModalDialog *question = world.dialog(QStringLiteral("workflow-category-row-action-dialog"));
    QVERIFY(question);
    question->confirmButton()->click();
    // The tree comes back without it once reloaded.
    QVERIFY(waitUntil([&] {
        // 210 must be present as well, because an empty table during the reload would also lack
        // 220.
        const QStringList ids = world.rowIds();
        return !ids.contains(QStringLiteral("220")) && ids.contains(QStringLiteral("210"));
    }));
}

void TestDesktopWorkflowCategoryPage::withoutAccess()
{
    CategoryPageWorld world;
    CategoryPageWorld::Rights none;
    none.read = false;
    // The result of open() is left aside; the message awaited next is what shows that the page has
    // settled.
    world.open(none);
    QVERIFY(waitUntil(
        [&] { return shownTexts(world.page.get()).contains(QStringLiteral("当前没有流程分类访问权限")); }));
    // Checked after the message is up: without the read right the list is not even requested.
    QCOMPARE(world.fixture.service.requestCount("GET", "/workflow/category/list"), std::size_t(0));
}

// The test class is declared in this source, so its generated moc code is included below it.
APP_TEST_MAIN(TestDesktopWorkflowCategoryPage)
#include "test_desktop_workflow_category_page.moc"
