/*
 * Checks the workflow definition page against a local service: layout, tabs, category filter,
 * detail dialog and the ways to delete. DefinitionPageWorld prepares service, sign-in and
 * controller; open() passes them to a page and waits for rows, after which tests act on the page
 * and read its table, its dialogs, the context and the recorded requests. The delete right exists
 * twice, as a flag in the page's inputs and as a callback used by controller and API, and the
 * tests change only the first. Label and category tree checks call static functions and need no
 * page.
 */
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_definition_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/list/desktop_list_tree_panel.h"
#include "kit/tree/desktop_tree.h"

#include "service/workflow_admin_routes.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <atomic>
#include <memory>

namespace {

// The definition page over the local service's routes, signed in to the factory domain; the service
// side of the delete right is `mayDelete`.
struct DefinitionPageWorld : ListPageWorldSupport<DesktopWorkflowDefinitionPage>
{
    ApiFixture fixture;
    std::shared_ptr<WorkflowAdminRouteState> routes;
    // The callback holds its own share of the flag, so it does not depend on the world's address,
    // and the atomic lets it be read on another thread than the one that sets it.
    std::shared_ptr<std::atomic<bool>> mayDelete = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DesktopWorkflowDefinitionController> controller;
    DesktopWorkspaceContextController context;

    // The order matters: routes are installed before the service starts, sign-in needs the running
    // service, and the scope and client are taken from the fixture after sign-in.
    DefinitionPageWorld()
    {
        routes = installWorkflowAdminRoutes(fixture.service, sampleWorkflowAdminSeed());
        fixture.service.start();
        fixture.signIn();
        const auto canRead = [] { return true; };
        const auto canDelete = [allowed = mayDelete] { return allowed->load(); };
        // Controller and API get the same two callbacks, so they cannot disagree about the current
        // rights.
        controller = std::make_unique<DesktopWorkflowDefinitionController>(
            canDelete, canRead,
            std::make_shared<const DesktopWorkflowDefinitionRepository>(
                DesktopWorkflowDefinitionApi::scoped(canDelete, canRead, *fixture.scope(), *fixture.client)));
    }
    // `page` belongs to the base class, and base members are destroyed after those of this struct.
    // Without this reset the page would outlive the controller and context that its inputs point
    // to.
    ~DefinitionPageWorld() { page.reset(); }

    // `deletes` sets the page's own flag and leaves `mayDelete` alone, so a test can take the
    // right from the page while the controller would still allow it.
    DesktopWorkflowDefinitionPageInputs inputs(bool deletes) const
    {
        DesktopWorkflowDefinitionPageInputs made;
        made.controller = controller.get();
        // The cast is needed because this method is const; it is valid because worlds are created
        // as non-const objects.
        made.context = const_cast<DesktopWorkspaceContextController *>(&context);
        made.mayDelete = deletes;
        return made;
    }
    // Definitions and categories load separately, so both must have finished. At least one row is
    // required too, which makes this unsuitable for a test that expects an empty list.
    bool open(bool deletes = true)
    {
        return showPage(inputs(deletes), [this] {
            return !controller->isLoading() && !controller->isCategoriesLoading() &&
                   !controller->rows().isEmpty();
        });
    }
    // Passes at once if nothing is running, so it tells something only after a load or delete has
    // been started.
    bool idle() const
    {
        return waitUntil([this] { return !controller->isLoading() && !controller->isDeleting(); });
    }
    QStringList ids() const
    {
        QStringList shown;
        for (const DesktopTableRowData &candidate : page->table()->rows()) {
            shown.append(candidate.id);
        }
        return shown;
    }
    QWidget *widget(const QString &name) const { return find<QWidget>(name); }
    // Goes through all recorded requests and keeps the last GET below the definition path. The
    // method check keeps a DELETE on the same path from being taken for a list request; the result
    // is empty if there was none.
    std::string lastListTarget() const
    {
        std::string target;
        for (const auto &request : fixture.service.requests()) {
            if (request.target.find("/workflow/definition/") != std::string::npos &&
                request.method == "GET") {
                target = request.target;
            }
        }
        return target;
    }
};

// Captures the whole window around the widget, after 80 ms of running events so that late painting
// is in the picture.
bool saveDefinitionScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

class TestDesktopWorkflowDefinitionPage final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the test of the same name once for
    // each row it added.
    void panelBesideOrAbove_data();
    void panelBesideOrAbove();
    void tabsAndCategoryFilter();
    void detailDeletesTheDefinition();
    void batchDeleteShowsTheRefusal();
    void withoutDeleteRight();
    void deniedOnceTheRightWent_data();
    void deniedOnceTheRightWent();
    void detailScrollKept();
    void chosenCategoryInBold();
    void labels_data();
    void labels();
    void categoryTreeKeepsOrphansOnTop();
};

// The two widths lie on either side of the point where the layout changes over.
void TestDesktopWorkflowDefinitionPage::panelBesideOrAbove_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beside");
    QTest::newRow("wide") << 1400 << true;
    QTest::newRow("narrow") << 900 << false;
}

void TestDesktopWorkflowDefinitionPage::panelBesideOrAbove()
{
    QFETCH(int, width);
    QFETCH(bool, beside);
    DefinitionPageWorld world;
    QVERIFY(world.open());
    // The page is resized while it is already showing, so the layout has to follow a live change
    // of width.
    world.page->resize(width, 860);
    // Only published definitions are listed at first; 1004, 1006 and 1007 belong to the other tab.
    QCOMPARE(world.ids(), (QStringList{"1001", "1002", "1003", "1005"}));
    QCOMPARE(world.cell(QStringLiteral("1002"), QStringLiteral("activityStatus")), QStringLiteral("挂起"));
    QCOMPARE(world.cell(QStringLiteral("1001"), QStringLiteral("isPublish")), QStringLiteral("已发布"));
    QWidget *panel = world.widget(QStringLiteral("workflow-definition-categories"));
    QWidget *table = world.widget(QStringLiteral("workflow-definition-table"));
    QVERIFY(panel && table);
    // Both corners are mapped into page coordinates to make them comparable. Beside means that the
    // panel's right edge is not past the table's left edge; above means the same for the panel's
    // bottom and the table's top. It is polled because the layout may settle after the resize.
    QVERIFY(waitUntil([&] {
        const QPoint panelAt = panel->mapTo(world.page.get(), QPoint(0, 0));
        const QPoint tableAt = table->mapTo(world.page.get(), QPoint(0, 0));
        return beside ? panelAt.x() + panel->width() <= tableAt.x()
                      : panelAt.y() + panel->height() <= tableAt.y();
    }));
    QCOMPARE(world.controller->categories().size(), qsizetype(7));
    QVERIFY(panel->isVisible());
    // With no category chosen this widget exists but is hidden, so the lookup has to return hidden
    // widgets as well.
    QVERIFY(!world.widget(QStringLiteral("workflow-definition-all-categories"))->isVisible());
    QVERIFY(saveDefinitionScreen(world.page.get(), beside ? QStringLiteral("workflow-definition")
                                                          : QStringLiteral("workflow-definition-narrow")));
}

void TestDesktopWorkflowDefinitionPage::tabsAndCategoryFilter()
{
    DefinitionPageWorld world;
    QVERIFY(world.open());
    auto *tabs = world.find<DesktopContentTabs>(QStringLiteral("workflow-definition-tabs"));
    QVERIFY(tabs);
    QCOMPARE(tabs->selected(), QStringLiteral("published"));
    // True selects the unpublished definitions.
    world.page->showTab(true);
    QVERIFY(world.idle());
    QCOMPARE(world.ids(), (QStringList{"1004", "1006", "1007"}));
    QCOMPARE(tabs->selected(), QStringLiteral("unpublished"));
    // The tab has its own list address, so the switch is a new request and not a filter over
    // loaded rows.
    QVERIFY(world.lastListTarget().find("/unPublishList") != std::string::npos);
    // A category keeps the tab; the ones below it count.
    world.page->chooseSide(QStringLiteral("110"));
    QVERIFY(world.idle());
    // Of 1004, 1006 and 1007 only the first remains.
    QCOMPARE(world.ids(), (QStringList{"1004"}));
    QVERIFY(world.lastListTarget().find("category=110") != std::string::npos);
    // The tab is kept in the context as text and survives the choice of a category.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("unpublished")), QStringLiteral("true"));
    // The reset goes back to every published definition.
    world.page->reset();
    // One reset clears both the tab and the category; had either stayed, the four rows below would
    // not all be back.
    QVERIFY(world.idle());
    QCOMPARE(world.ids(), (QStringList{"1001", "1002", "1003", "1005"}));
    QCOMPARE(tabs->selected(), QStringLiteral("published"));
}

// Goes through the whole delete from the detail: footer button, question, confirmation, closed
// detail, reloaded table.
void TestDesktopWorkflowDefinitionPage::detailDeletesTheDefinition()
{
    DefinitionPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("1002")));
    DesktopDetailDialog *detail = world.page->detailDialog();
    const QStringList shown = shownTexts(detail);
    for (const char *text : {"流程定义基础信息", "项目结算审批", "分类：立项与结算", "版本：1",
                             "发布状态：已发布", "激活状态：挂起"}) {
        // Each text must equal one shown text in full, label and value together. The second
        // argument names the missing one in the failure message.
        QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    }
    QVERIFY(saveDefinitionScreen(detail, QStringLiteral("workflow-definition-detail")));
    world.find<QAbstractButton>(QStringLiteral("workflow-definition-detail-delete"))->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("workflow-definition-delete-dialog"))); }));
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除“项目结算审批”（版本 1）吗？"));
    QVERIFY(saveDefinitionScreen(question, QStringLiteral("workflow-definition-delete")));
    question->confirmButton()->click();
    // The confirmation also closes the detail, as the definition it shows is gone. Only then is
    // the table checked.
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.ids(), (QStringList{"1001", "1003", "1005"}));
    // Exactly one request, so neither the question nor the reload sends the delete again.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/workflow/definition/1002"), std::size_t(1));
}

void TestDesktopWorkflowDefinitionPage::batchDeleteShowsTheRefusal()
{
    DefinitionPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("1003"));
    world.tick(QStringLiteral("1001"));
    auto *batch = world.find<DesktopButton>(QStringLiteral("workflow-definition-batch-delete"));
    QVERIFY(batch && batch->isVisible());
    // The button counts the ticked rows, here 1003 and 1001.
    QCOMPARE(batch->text(), QStringLiteral("删除 2 条"));
    batch->click();
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("workflow-definition-delete-dialog"))); }));
    QCOMPARE(question->title(), QStringLiteral("批量删除流程定义"));
    QCOMPARE(listDialogMessage(question), QStringLiteral("确定删除当前页选中的 2 条流程定义吗？"));
    // An active published definition is refused by the service: the question shows why.
    question->confirmButton()->click();
    // The reason is read only once the question is no longer busy, which means that the service's
    // answer has been handled.
    QVERIFY(waitUntil(
        [&] { return !question->isBusy() && listDialogMessage(question).contains(QStringLiteral("激活")); }));
    QVERIFY(saveDefinitionScreen(question, QStringLiteral("workflow-definition-delete-refused")));
    // The refusal covers the batch as a whole: 1003 stays as well as 1001.
    QCOMPARE(world.ids(), (QStringList{"1001", "1002", "1003", "1005"}));
}

// Only the page's flag is off, while `mayDelete` stays true, so it is the page itself that must
// hide tick boxes and delete buttons.
void TestDesktopWorkflowDefinitionPage::withoutDeleteRight()
{
    DefinitionPageWorld world;
    QVERIFY(world.open(false));
    QVERIFY(!world.page->table()->selection().showsCheckboxes());
    QWidget *opened = world.widget(QStringLiteral("workflow-definition-delete"));
    // The button may be left out or merely hidden; both count as not offered.
    QVERIFY(!opened || !opened->isVisible());
    QVERIFY(openListDetail(world, QStringLiteral("1001")));
    QWidget *footer = world.widget(QStringLiteral("workflow-definition-detail-delete"));
    QVERIFY(!footer || !footer->isVisible());
}

// The three places from which the delete question can be opened; the test takes a different route
// for each.
void TestDesktopWorkflowDefinitionPage::deniedOnceTheRightWent_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("ticked rows") << "batch";
    QTest::newRow("detail footer") << "detail";
    QTest::newRow("tool bar") << "toolbar";
}

void TestDesktopWorkflowDefinitionPage::deniedOnceTheRightWent()
{
    QFETCH(QString, from);
    DefinitionPageWorld world;
    QVERIFY(world.open());
    if (from == QStringLiteral("batch")) {
        world.tick(QStringLiteral("1002"));
        world.find<DesktopButton>(QStringLiteral("workflow-definition-batch-delete"))->click();
    } else {
        QVERIFY(openListDetail(world, QStringLiteral("1002")));
        if (from == QStringLiteral("detail")) {
            world.find<QAbstractButton>(QStringLiteral("workflow-definition-detail-delete"))->click();
        } else {
            // Calls the page's action directly while the detail of 1002 is open.
            world.page->deleteOpened();
        }
    }
    DesktopModalDialog *question = nullptr;
    QVERIFY(waitUntil(
        [&] { return (question = world.shownDialog(QStringLiteral("workflow-definition-delete-dialog"))); }));
    // The right goes and comes back while the question stands: it stays refused.
    world.page->setInputs(world.inputs(false));
    // Running events between the two changes lets the page act on the loss of the right. Set back
    // to back, the second input could cover up the first.
    QTest::qWait(30);
    world.page->setInputs(world.inputs(true));
    QTest::qWait(30);
    question->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return listDialogMessage(question) == QStringLiteral("当前无删除权限，请取消后重新操作"); }));
    std::size_t deletes = 0;
    // Counts every DELETE whatever its address, so a single delete and a batch delete would both
    // be noticed.
    for (const auto &request : world.fixture.service.requests()) {
        deletes += request.method == "DELETE" ? 1 : 0;
    }
    QCOMPARE(deletes, std::size_t(0));
    // The file name is the same for every data row, so only one of them writes the picture.
    if (from == QStringLiteral("batch")) {
        QVERIFY(saveDefinitionScreen(question, QStringLiteral("workflow-definition-delete-denied")));
    }
    // Cancelling closes it; asking again starts under the rights as they are now.
    question->cancelButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.shownDialog(QStringLiteral("workflow-definition-delete-dialog")); }));
}

// The detail's scroll position is kept in the context for the definition it was read in: 1002
// returns to 120, while 1001 starts at 0.
void TestDesktopWorkflowDefinitionPage::detailScrollKept()
{
    DefinitionPageWorld world;
    // A name long enough to scroll the detail.
    world.routes->change([](WorkflowAdminRoutesSeed &seed) {
        for (auto &definition : seed.definitions) {
            // A record without an id yields the empty default and is passed over.
            if (definition.value("id", std::string()) == "1002") {
                std::string name;
                // Six characters 300 times give a name of 1800 characters, which wraps over enough
                // lines to need scrolling.
                for (int n = 0; n < 300; ++n) {
                    name += "项目结算审批";
                }
                definition["flowName"] = name;
            }
        }
    });
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("1002")));
    QScrollBar *bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    // A scroll bar limits its value to its maximum, so setting 120 before the content is tall
    // enough would store a smaller number.
    QVERIFY(waitUntil([&] { return bar->maximum() > 120; }));
    QTest::qWait(50);
    bar->setValue(120);
    // No waiting here: the context has to follow the bar at once.
    QCOMPARE(world.context.snapshot().detailScrollOffset(), 120.0);
    world.page->closeDetailDialog();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // Opened again, the definition comes back where it was read; another starts at the top.
    QVERIFY(openListDetail(world, QStringLiteral("1002")));
    // The bar is fetched again, since the reopened detail need not use the earlier one. The value
    // is polled because it can be restored only after the long text has been laid out.
    bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    QVERIFY(waitUntil([&] { return bar->value() == 120; }));
    world.page->closeDetailDialog();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QVERIFY(openListDetail(world, QStringLiteral("1001")));
    QCOMPARE(world.context.snapshot().detailScrollOffset(), 0.0);
}

void TestDesktopWorkflowDefinitionPage::chosenCategoryInBold()
{
    DefinitionPageWorld world;
    QVERIFY(world.open());
    auto *tree = world.find<DesktopTree>(QStringLiteral("workflow-definition-category-tree"));
    QVERIFY(tree);
    // The tree's own font is the yardstick, so the check holds whatever weight the style uses for
    // plain labels.
    QCOMPARE(tree->labelFont(QStringLiteral("110")).weight(), tree->font().weight());
    world.page->chooseSide(QStringLiteral("110"));
    QVERIFY(world.idle());
    QCOMPARE(tree->labelFont(QStringLiteral("110")).weight(), QFont::DemiBold);
    // 100 is the parent of 110 and keeps the plain weight: the choice marks one label, not the
    // path to it.
    QCOMPARE(tree->labelFont(QStringLiteral("100")).weight(), tree->font().weight());
    QVERIFY(saveDefinitionScreen(world.page.get(), QStringLiteral("workflow-definition-chosen")));
}

// The same number means different things in the two columns: 2 has a publish label of its own but
// is unknown as an activity status. A missing value reads as not set in both, which differs from
// 0.
void TestDesktopWorkflowDefinitionPage::labels_data()
{
    // -1 for none.
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("publish");
    QTest::addColumn<QString>("activity");
    QTest::newRow("one") << 1 << QStringLiteral("已发布") << QStringLiteral("激活");
    QTest::newRow("zero") << 0 << QStringLiteral("未发布") << QStringLiteral("挂起");
    QTest::newRow("none") << -1 << QStringLiteral("未设置") << QStringLiteral("未设置");
    QTest::newRow("two") << 2 << QStringLiteral("失效") << QStringLiteral("未知状态");
}

void TestDesktopWorkflowDefinitionPage::labels()
{
    QFETCH(int, given);
    QFETCH(QString, publish);
    QFETCH(QString, activity);
    // The data column holds plain ints, so the negative entry is turned into an empty optional
    // here.
    const std::optional<int> value = given < 0 ? std::nullopt : std::optional<int>(given);
    QCOMPARE(DesktopWorkflowDefinitionPage::publishLabel(value), publish);
    QCOMPARE(DesktopWorkflowDefinitionPage::activityLabel(value), activity);
}

// Option 2 names 1 as its parent and hangs below it. Option 3 names 99, which is not in the list,
// and moves to the top instead of being lost, so two top items remain.
void TestDesktopWorkflowDefinitionPage::categoryTreeKeepsOrphansOnTop()
{
    const QList<DesktopWorkflowCategoryOption> options{
        {QStringLiteral("1"), QStringLiteral("甲"), QString(), QStringLiteral("甲")},
        {QStringLiteral("2"), QStringLiteral("甲 / 乙"), QStringLiteral("1"), QStringLiteral("乙")},
        {QStringLiteral("3"), QStringLiteral("丙"), QStringLiteral("99"), QString()},
    };
    const QList<DesktopTreeItem> tree = DesktopWorkflowDefinitionPage::categoryTree(options);
    QCOMPARE(tree.size(), qsizetype(2));
    QCOMPARE(tree.at(0).children.size(), qsizetype(1));
    // The child shows its own label, 乙, and not the path 甲 / 乙, since its place in the tree
    // already tells the rest.
    QCOMPARE(tree.at(0).children.at(0).label, QStringLiteral("乙"));
    // An option without its own label shows its path.
    QCOMPARE(tree.at(1).label, QStringLiteral("丙"));
}

APP_TEST_MAIN(TestDesktopWorkflowDefinitionPage)
#include "test_desktop_workflow_definition_page.moc"
