/*
 * Drives the project area of the desktop shell from the outside. A ShellPageWorld is given rights
 * and then opens a shell page; the test takes the project feature from that page's state, calls
 * its openers and reads back tabs, dialogs and the inputs of the list page. Rights are loaded
 * before the shell opens, and pending work is settled or waited for before the results are read.
 * The features are registered once, ahead of all tests.
 */
#include "features/desktop_features.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/desktop_project_list_page.h"
#include "features/projects/establish/desktop_project_establish_page.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/shell_page_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

const QString listId = QStringLiteral("project_establish");
// The id of an edit tab is a fixed prefix, a colon and the project id, so this constant belongs to
// the "p-7" used in the tests below. Change one and the other must follow.
const QString editId = QStringLiteral("project_establish_edit:p-7");

} // namespace

// The project area's objects and openers in a shell of the factory domain.
class TestDesktopProjectsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachShellGetsItsOwnProjectObjects();
    void editOpensOneTabPerProject();
    void completionClosesTheFormTabAndReturnsToTheList_data();
    void completionClosesTheFormTabAndReturnsToTheList();
    void createOpensOneDialogAndNeedsTheRight();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
};

// QtTest runs this slot once before the tests, so registration is done before the first shell
// opens and is not repeated for later ones.
void TestDesktopProjectsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopProjectsShellFeature::eachShellGetsItsOwnProjectObjects()
{
    ShellPageWorld w;
    w.grant({listId});
    w.open();
    auto *feature = w.state()->feature<DesktopProjectsShellFeature>();
    QVERIFY(feature);
    QVERIFY(feature->projectList());
    QVERIFY(feature->projectListContext());
    // In the factory domain the AV project object stays null while the factory list and its
    // context exist.
    QVERIFY(!feature->avProjects());

    // A QPointer turns null when its object is destroyed, which proves that the feature dies with
    // its page. Comparing the old and new addresses would prove nothing, since freed memory can be
    // used again.
    QPointer<DesktopProjectsShellFeature> old(feature);
    w.page.reset();
    QVERIFY(!old);
    w.open();
    QVERIFY(w.state()->feature<DesktopProjectsShellFeature>() != nullptr);
}

void TestDesktopProjectsShellFeature::editOpensOneTabPerProject()
{
    ShellPageWorld w;
    w.grant({listId});
    DesktopShellPage *page = w.open();
    auto *feature = w.state()->feature<DesktopProjectsShellFeature>();
    // Both requests are made before anything settles, so the second one must find the tab of the
    // first even while that is still being opened.
    feature->openProjectEstablishEdit(page, QStringLiteral("p-7"));
    feature->openProjectEstablishEdit(page, QStringLiteral("p-7"));
    ShellPageWorld::settle();

    QCOMPARE(w.tabIds(), QStringList{editId});
    QCOMPARE(w.state()->workspace()->activeEntry()->title(), QStringLiteral("编辑项目"));
    QCOMPARE(w.router->destination(), DesktopDestination::projectEstablish);
    // The tab's title is the same for every project, so the record id kept for the tab is what
    // ties it to "p-7".
    QCOMPARE(w.state()->editRecordId(editId), std::optional<QString>(QStringLiteral("p-7")));
    QVERIFY(w.state()->globalTabIds().contains(editId));
    // The host holds the tab's widget, and pageOf finds the form inside it. Each pointer is
    // checked before it is used.
    QWidget *kept = page->host()->pageFor(editId);
    QVERIFY(kept);
    auto *form = pageOf<DesktopProjectEstablishPage>(kept);
    QVERIFY(form);
    QVERIFY(!form->isCreateMode());
}

void TestDesktopProjectsShellFeature::completionClosesTheFormTabAndReturnsToTheList_data()
{
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("switchedAway");
    QTest::addColumn<QString>("expectedActive");
    QTest::newRow("list open") << true << false << listId;
    QTest::newRow("no list: workbench") << false << false << DesktopTabIds::workbenchId();
    // The user moved to the list tab during the save: it stays in front, and the form tab still closes.
    QTest::newRow("switched during the save") << true << true << listId;
}

void TestDesktopProjectsShellFeature::completionClosesTheFormTabAndReturnsToTheList()
{
    QFETCH(bool, listOpen);
    QFETCH(bool, switchedAway);
    // QFETCH makes a local copy, so expectedActive can be replaced below without touching the data
    // row.
    QFETCH(QString, expectedActive);
    ShellPageWorld w;
    w.grant({listId, QStringLiteral("base_ratio")});
    DesktopShellPage *page = w.open();
    // With the list tab open, completion has a list to return to. Without it the expected tab is
    // the workbench.
    if (listOpen) {
        w.state()->openNavigationEntry(w.entry(listId));
    }
    auto *feature = w.state()->feature<DesktopProjectsShellFeature>();
    feature->openProjectEstablishEdit(page, QStringLiteral("p-7"));
    // Another tab, base_ratio, comes to the front before the completion arrives, so it replaces
    // the expected id of the row. Completion must not pull the user away from the tab they are on.
    if (switchedAway) {
        w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
        expectedActive = QStringLiteral("base_ratio");
    }
    ShellPageWorld::settle();

    feature->completeProjectEstablishSubmission(editId);
    ShellPageWorld::settle();

    // The tab and the record id stored for it must both go.
    QVERIFY(!w.tabIds().contains(editId));
    QVERIFY(!w.state()->editRecordId(editId));
    QCOMPARE(w.state()->workspace()->activeId(), expectedActive);
}

void TestDesktopProjectsShellFeature::createOpensOneDialogAndNeedsTheRight()
{
    {
        // This world lives in an inner block, so its page and dialog are destroyed before the
        // second shell is built and cannot add to its count.
        ShellPageWorld w;
        w.grant({listId});
        DesktopShellPage *page = w.open();
        auto *feature = w.state()->feature<DesktopProjectsShellFeature>();
        feature->openProjectEstablishForm(page);
        feature->openProjectEstablishForm(page);
        QVERIFY(waitUntil([&] { return openDialogs(page) == 1; }));
        QVERIFY(feature->isEstablishDialogOpen());
        // The first wait ends as soon as one dialog is there. The further 50 ms give a wrongly
        // opened second dialog time to appear before the count is read again.
        QTest::qWait(50);
        QCOMPARE(openDialogs(page), 1);
    }

    // Without the create right nothing opens.
    ShellPageWorld other;
    // The menu still shows the list, but the only permission is to read it. This separates the
    // create right from the right to see the page.
    other.world.loadAll(other.scope, {QStringLiteral("erp:project:list")}, ShellPageWorld::capabilities(),
                        AccessWorld::menuGranting({listId}));
    DesktopShellPage *second = other.open();
    auto *denied = other.state()->feature<DesktopProjectsShellFeature>();
    denied->openProjectEstablishForm(second);
    // Nothing signals that a dialog will not come, so the test waits a fixed time before it counts
    // none.
    QTest::qWait(50);
    QCOMPARE(openDialogs(second), 0);
    QVERIFY(!denied->isEstablishDialogOpen());
}

void TestDesktopProjectsShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exports");
    // The wildcard permission grants all four actions. The next row adds only the add permission
    // to the list right and must turn on create alone, so no right may imply another.
    QTest::newRow("all") << QStringList{QStringLiteral("*:*:*")} << true << true << true << true;
    QTest::newRow("create without edit")
        << QStringList{QStringLiteral("erp:project:list"), QStringLiteral("erp:project:add")} << true << false
        << false << false;
    QTest::newRow("list only") << QStringList{QStringLiteral("erp:project:list")} << false << false << false
                               << false;
}

void TestDesktopProjectsShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exports);
    ShellPageWorld w;
    w.world.loadAll(w.scope, permissions, ShellPageWorld::capabilities(),
                    AccessWorld::menuGranting({listId}));
    DesktopShellPage *page = w.open();
    w.state()->openNavigationEntry(w.entry(listId));
    ShellPageWorld::settle();

    QWidget *kept = page->host()->pageFor(listId);
    QVERIFY(kept);
    auto *list = pageOf<DesktopProjectListPage>(kept);
    QVERIFY(list);
    const DesktopProjectListPageInputs &inputs = list->inputs();
    auto *feature = w.state()->feature<DesktopProjectsShellFeature>();
    // The page must work on the feature's own controller and context; a page with separate ones
    // would not see the changes made through the feature.
    QCOMPARE(inputs.controller, feature->projectList());
    QCOMPARE(inputs.context, feature->projectListContext());
    // The opener for approval details is expected in every row, whatever the permissions are.
    QVERIFY(inputs.approvalDetail);
    QCOMPARE(inputs.readPolicy, &DesktopProjectManagementReadPolicy::factory());
    // Create and edit are handed over as callables, where an empty one means the right is missing.
    // Delete and export are plain flags.
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    QCOMPARE(inputs.mayExport, exports);

    // The list's edit opens the edit tab of the row's project.
    if (edit) {
        DesktopProjectListRow row;
        row.projectId = QStringLiteral("p-7");
        inputs.edit(row);
        ShellPageWorld::settle();
        QCOMPARE(w.state()->workspace()->activeId(), editId);
    }
}

APP_TEST_MAIN(TestDesktopProjectsShellFeature)
#include "test_desktop_projects_shell_feature.moc"
