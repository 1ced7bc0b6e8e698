/*
 * Runs the cost entry feature inside a main screen of the factory or the av domain and checks what
 * it does to the workspace. Each test builds a CostEntryShell with chosen rights, opens pages or
 * tabs through the feature and then looks at the tab ids, the page inputs or the options the form
 * page receives. Much of the shell's reaction comes later through the event loop, so most steps
 * are followed by ShellPageWorld::settle(); where a test looks before settling, it checks that the
 * answer is already right at that moment. Features must be registered once before the first shell
 * is built.
 */
#include "core/async/ignoring_failure.h"
#include "features/cost_entries/desktop_project_cost_entry_controller.h"
#include "features/cost_entries/desktop_project_cost_entry_list_controller.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_list_page.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"
#include "features/cost_entries/project_cost_entry_controller.h"
#include "features/cost_entries/shell/desktop_cost_entries_shell_feature.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_page.h"
#include "features/desktop_features.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Tab ids are the identity of a destination in the workspace. The types and the factory form have
// one fixed id each, while edits and resubmissions end in the record's id, so each record can have
// its own tab.
const QString typesId = QStringLiteral("base_cost_entry_type");
const QString formId = QStringLiteral("project_cost_entry_form");
const QString resubmitId = QStringLiteral("project_cost_entry:resubmit:88");

QString listIdOf(bool av)
{
    return av ? QStringLiteral("av_project_cost_entry") : QStringLiteral("project_cost_entry");
}

// The id depends on both the domain and the entry: "ce-9" gives "project_cost_entry_edit:ce-9" in
// the factory and "av_project_cost_entry_edit:ce-9" in av. Most tests edit "ce-7", hence the
// default.
QString editIdOf(bool av, const QString &costEntryId = QStringLiteral("ce-7"))
{
    return (av ? QStringLiteral("av_project_cost_entry_edit:") : QStringLiteral("project_cost_entry_edit:")) +
           costEntryId;
}

// A shown main screen of the domain whose menu holds the cost entry list and the types.
struct CostEntryShell : FeatureShell
{
    // The default permission is the wildcard, so a test that is not about rights may do
    // everything. The menu always starts with the list and the types; tests that need another menu
    // load it later.
    explicit CostEntryShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {listIdOf(av), typesId})
    {}

    DesktopCostEntriesShellFeature *feature() const
    {
        return w.state()->feature<DesktopCostEntriesShellFeature>();
    }
    QString listId() const { return listIdOf(av); }
    // What the destination hands the form page of the tab now.
    DesktopProjectCostEntryPageOptions formOptions(const QString &tabId) const
    {
        return feature()->formPageOptions(pageRequest(DesktopDestination::projectCostEntry, tabId));
    }
    // Lets the list's own loads end, runs the step and tells whether it started a reload.
    bool reloadsList(const std::function<void()> &step)
    {
        return listReloads(feature()->costEntryList(), step);
    }
};

} // namespace

// The cost entry area in a main screen of either domain: its destinations, openers, submit checks,
// completion and the types' access.
class TestDesktopCostEntriesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationsBuildTheirPages_data();
    void destinationsBuildTheirPages();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void factoryCreateOpensTheGlobalFormTab();
    void avCreateOpensOneDialogAndNeedsTheRight();
    void editOpensOneTabPerEntry_data();
    void editOpensOneTabPerEntry();
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void submitCheckEndsWithTheTabAndTheShell();
    void resubmissionTabRefusesAReplacedResubmission();
    void completionClosesTheFormTabAndReturnsToTheList_data();
    void completionClosesTheFormTabAndReturnsToTheList();
    void completionOfAResubmissionReloadsTheList();
    void completionOfAClosedTabDoesNothing();
    void typesAreSuspendedOnceTheyCannotBeEntered();
    void typesPageGetsItsAccessAndRefreshPushesIt();
};

// Qt Test runs this once before the first test. The shells look up their features by type, so
// these have to be registered before any shell is made.
void TestDesktopCostEntriesShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopCostEntriesShellFeature::destinationsBuildTheirPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Opens the list, the types and an edit form and checks that each tab holds the right kind of
// page, set up for the right domain.
void TestDesktopCostEntriesShellFeature::destinationsBuildTheirPages()
{
    QFETCH(bool, av);
    CostEntryShell s(av);
    DesktopCostEntriesShellFeature *feature = s.feature();
    QVERIFY(feature);

    s.openTab(s.listId());
    auto *list = s.pageAt<DesktopProjectCostEntryListPage>(s.listId());
    QVERIFY(list);
    QCOMPARE(list->isAvLayout(), av);
    // The av list reads through the av project repositories.
    auto *projects = s.w.state()->feature<DesktopProjectsShellFeature>();
    if (av) {
        // Compares the shared pointers themselves, so the list must use the very repository that
        // belongs to the projects feature, not an equal one of its own.
        QVERIFY(feature->costEntryList()->repository() == avCostEntryListRepository(*projects->avProjects()));
    } else {
        QVERIFY(!projects->avProjects());
    }

    s.openTab(typesId);
    QVERIFY(s.pageAt<DesktopCostEntryTypePage>(typesId));

    // The form is reached through the feature's own opener and not through a menu id, so the edit
    // tab exists only after the event loop has run.
    feature->openProjectCostEntryEdit(QStringLiteral("ce-7"));
    ShellPageWorld::settle();
    auto *form = s.pageAt<DesktopProjectCostEntryPage>(editIdOf(av));
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopProjectCostEntryPage::Mode::edit);
    // The page in the tab owns its controller, and the controller's delegate must belong to the
    // shell's domain.
    QVERIFY(form->ownsController());
    QCOMPARE(form->controller()->delegate()->isAv(), av);
}

void TestDesktopCostEntriesShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    // Each domain has its own permission prefix. The last three flags are the expected create,
    // edit and delete rights of the list page, in that order.
    const QString erp = QStringLiteral("erp:projectCostEntry:");
    const QString avCode = QStringLiteral("av:projectCostEntry:");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true;
    QTest::newRow("factory, create only") << false << QStringList{erp + "add"} << true << false << false;
    QTest::newRow("factory, no writes") << false << QStringList{} << false << false << false;
    // The rights of the other domain's code count for nothing.
    QTest::newRow("factory, av rights")
        << false << QStringList{avCode + "add", avCode + "edit"} << false << false << false;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true;
    QTest::newRow("av, edit and delete")
        << true << QStringList{avCode + "edit", avCode + "remove"} << false << true << true;
    QTest::newRow("av, factory rights")
        << true << QStringList{erp + "add", erp + "remove"} << false << false << false;
}

// Builds the list page under the given rights and reads the inputs it was given, without clicking
// through the page.
void TestDesktopCostEntriesShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    CostEntryShell s(av, permissions);
    s.openTab(s.listId());
    auto *list = s.pageAt<DesktopProjectCostEntryListPage>(s.listId());
    QVERIFY(list);

    const DesktopProjectCostEntryListPageInputs &inputs = list->inputs();
    DesktopCostEntriesShellFeature *feature = s.feature();
    // The page must work on the feature's own controller and context; with copies, reloads started
    // by the feature would not reach the page the user sees.
    QCOMPARE(inputs.controller, feature->costEntryList());
    QCOMPARE(inputs.context, feature->costEntryListContext());
    QVERIFY(inputs.approvalDetail);
    QVERIFY(inputs.currentUserId);
    QCOMPARE(inputs.readPolicy,
             av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory());
    // Only the av list is given an exporter of its own.
    QCOMPARE(inputs.exporter.has_value(), av);
    // A right the user lacks leaves the opener empty, so the conversion to bool tells whether the
    // page has anything to call. Deleting is a plain flag instead.
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    // Neither domain's cost entry feature has an export right.
    QVERIFY(!inputs.mayExport);

    // The list's edit opens the edit tab of the row's entry.
    if (edit) {
        // Only the id is filled in, since the opener needs no more than that to choose the tab:
        // "ce-9" must bring "…_edit:ce-9" to the front.
        DesktopProjectCostEntryListRow row;
        row.costEntryId = QStringLiteral("ce-9");
        QCOMPARE(s.activeAfter([&] { inputs.edit(row); }), editIdOf(av, QStringLiteral("ce-9")));
    }
}

// In the factory domain a new entry is written in a tab with one fixed id, so asking for it twice
// must give one tab and no dialog.
void TestDesktopCostEntriesShellFeature::factoryCreateOpensTheGlobalFormTab()
{
    CostEntryShell s(false);
    s.feature()->openProjectCostEntryForm(s.page);
    s.feature()->openProjectCostEntryForm(s.page);
    ShellPageWorld::settle();

    QCOMPARE(s.w.tabIds(), QStringList{formId});
    const std::optional<DesktopNavigationEntry> active = s.w.state()->workspace()->activeEntry();
    QVERIFY(active);
    QCOMPARE(active->title(), QStringLiteral("新增成本录入"));
    QCOMPARE(active->destination(), DesktopDestination::projectCostEntry);
    QCOMPARE(s.w.router->destination(), DesktopDestination::projectCostEntry);
    // A tab for a new entry must have no record id, which is what tells it from an edit tab.
    QVERIFY(!s.w.state()->editRecordId(formId));
    QVERIFY(!s.feature()->isAvDialogOpen());
    QCOMPARE(openDialogs(s.page), 0);
    auto *form = s.pageAt<DesktopProjectCostEntryPage>(formId);
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopProjectCostEntryPage::Mode::create);

    // Opened without the catalog check, the tab outlives the list's menu entry.
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({typesId}));
    ShellPageWorld::settle();
    QVERIFY(s.w.tabIds().contains(formId));
}

void TestDesktopCostEntriesShellFeature::avCreateOpensOneDialogAndNeedsTheRight()
{
    {
        CostEntryShell s(true);
        DesktopCostEntriesShellFeature *feature = s.feature();
        // The av entry is a dialog, never a tab.
        s.verifyOneCreateDialog([&] { feature->openProjectCostEntryForm(s.page); },
                                [feature] { return feature->isAvDialogOpen(); });
    }

    // The edit right alone must not open the create dialog: each right counts only for its own
    // action.
    CostEntryShell denied(true, {QStringLiteral("av:projectCostEntry:edit")});
    DesktopCostEntriesShellFeature *feature = denied.feature();
    denied.verifyNoCreateDialog([&] { feature->openProjectCostEntryForm(denied.page); },
                                [feature] { return feature->isAvDialogOpen(); });
}

void TestDesktopCostEntriesShellFeature::editOpensOneTabPerEntry_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Opening the same entry again must return to its tab, while another entry gets a tab of its own
// next to it. The first tab must still point to "ce-7" after "ce-8" was opened.
void TestDesktopCostEntriesShellFeature::editOpensOneTabPerEntry()
{
    QFETCH(bool, av);
    CostEntryShell s(av);
    DesktopCostEntriesShellFeature *feature = s.feature();
    const QString editId = editIdOf(av);
    s.verifyOneEditTab([feature](const QString &id) { feature->openProjectCostEntryEdit(id); },
                       QStringLiteral("ce-7"), editId, QStringLiteral("编辑成本录入"),
                       DesktopDestination::projectCostEntry);
    // The edit tab is kept among the global tabs; the completion test checks that it leaves them
    // again.
    QVERIFY(s.w.state()->globalTabIds().contains(editId));

    feature->openProjectCostEntryEdit(QStringLiteral("ce-8"));
    ShellPageWorld::settle();
    QCOMPARE(s.w.tabIds(), (QStringList{editId, editIdOf(av, QStringLiteral("ce-8"))}));
    QCOMPARE(s.w.state()->editRecordId(editId), std::optional<QString>(QStringLiteral("ce-7")));
}

void TestDesktopCostEntriesShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    // The allowed rows pair the tab's kind and domain with exactly the matching right. The others
    // change one thing, either the action or the domain, and must be refused.
    const QString erp = QStringLiteral("erp:projectCostEntry:");
    const QString avCode = QStringLiteral("av:projectCostEntry:");
    QTest::newRow("factory new, create right") << false << false << QStringList{erp + "add"} << true;
    QTest::newRow("factory new, edit right only") << false << false << QStringList{erp + "edit"} << false;
    QTest::newRow("factory edit, edit right") << false << true << QStringList{erp + "edit"} << true;
    QTest::newRow("factory edit, create right only") << false << true << QStringList{erp + "add"} << false;
    QTest::newRow("factory new, av create right") << false << false << QStringList{avCode + "add"} << false;
    QTest::newRow("av new, av create right") << true << false << QStringList{avCode + "add"} << true;
    QTest::newRow("av new, factory create right") << true << false << QStringList{erp + "add"} << false;
    QTest::newRow("av edit, av edit right") << true << true << QStringList{avCode + "edit"} << true;
    QTest::newRow("av edit, av create right only") << true << true << QStringList{avCode + "add"} << false;
}

// Opens a tab for a new or an existing entry and asks the options of its form page whether a
// submit would be allowed now.
void TestDesktopCostEntriesShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(bool, av);
    QFETCH(bool, editing);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    CostEntryShell s(av, permissions);
    QString tabId;
    if (editing) {
        s.feature()->openProjectCostEntryEdit(QStringLiteral("ce-7"));
        tabId = editIdOf(av);
    } else {
        // The av shell opens no new-entry tab of its own; the check of one still follows the av right.
        tabId = av ? QStringLiteral("av_") + formId : formId;
        s.w.state()->openNavigationEntry(DesktopNavigationEntry(tabId, QStringLiteral("新增成本录入"),
                                                                DesktopDestination::projectCostEntry),
                                         false);
    }
    ShellPageWorld::settle();

    const DesktopProjectCostEntryPageOptions options = s.formOptions(tabId);
    // Only an edit tab carries a record id, and neither kind is a resubmission, so the check under
    // test is the one that follows the rights.
    QCOMPARE(options.editBusinessId.has_value(), editing);
    QVERIFY(!options.resubmit);
    QVERIFY(options.canSubmit);
    QCOMPARE(options.canSubmit(), allowed);
    // Only av options bring a way to create the controller; for the factory it is left empty.
    QCOMPARE(bool(options.createController), av);
    QVERIFY(options.onSubmitted);
}

// Takes the submit checks of two tabs and keeps them beyond their options, as a save under way
// would. Each check has to look at the state when it is called: a stored answer would stay true
// after the tab has gone.
void TestDesktopCostEntriesShellFeature::submitCheckEndsWithTheTabAndTheShell()
{
    CostEntryShell s(false);
    s.feature()->openProjectCostEntryForm(s.page);
    s.feature()->openProjectCostEntryEdit(QStringLiteral("ce-7"));
    ShellPageWorld::settle();
    // Copies of the functions, so they stay callable after the options and the tab are gone.
    const std::function<bool()> createCheck = s.formOptions(formId).canSubmit;
    const std::function<bool()> editCheck = s.formOptions(editIdOf(false)).canSubmit;
    QVERIFY(createCheck());
    QVERIFY(editCheck());

    // A save that ends after its tab closed is refused.
    s.w.state()->closeFormTab(formId);
    QVERIFY(!createCheck());
    // Closing the form tab ends only its own check; the edit tab is still open and may still save.
    QVERIFY(editCheck());

    // Another sign-in ends this shell's scope.
    s.w.world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    QVERIFY(!editCheck());
}

// The submit check of a resubmission is tied to that one resubmission and not only to the tab id,
// so it must end when another takes its place under the same id.
void TestDesktopCostEntriesShellFeature::resubmissionTabRefusesAReplacedResubmission()
{
    // Without any write right: a resubmission answers by its identity alone.
    CostEntryShell s(false, {});
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改成本录入"),
                                       DesktopDestination::projectCostEntry);
    // Kept to show that the form page is handed the same object that was opened, not a copy.
    const auto first = s.openResubmission(entry);
    const DesktopProjectCostEntryPageOptions before = s.formOptions(resubmitId);
    QVERIFY(before.resubmit == first);
    QVERIFY(before.canSubmit());

    // The same entry opened again reuses the tab, so the id alone cannot tell the two
    // resubmissions apart. The options taken before must refuse from now on, while a fresh set
    // allows the submit.
    s.openResubmission(entry);
    QCOMPARE(s.w.tabIds(), QStringList{resubmitId});
    QVERIFY(!before.canSubmit());
    const DesktopProjectCostEntryPageOptions after = s.formOptions(resubmitId);
    QVERIFY(after.canSubmit());

    s.w.state()->closeFormTab(resubmitId);
    QVERIFY(!after.canSubmit());
}

// The last column tells whether the list must reload. It follows whether the list is open, since
// without a list page there is nothing to refresh, and it does not depend on the user having
// switched away.
void TestDesktopCostEntriesShellFeature::completionClosesTheFormTabAndReturnsToTheList_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("switchedAway");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("factory, list open") << false << true << false << true;
    QTest::newRow("factory, no list: workbench") << false << false << false << false;
    // The user moved to another tab during the save: it stays in front, and the form tab still closes.
    QTest::newRow("factory, switched during the save") << false << true << true << true;
    QTest::newRow("av, list open") << true << true << false << true;
    QTest::newRow("av, switched during the save") << true << true << true << true;
}

// Opens an edit form with or without the list behind it, reports its save as done and checks the
// reload, the closed tab and the tab in front.
void TestDesktopCostEntriesShellFeature::completionClosesTheFormTabAndReturnsToTheList()
{
    QFETCH(bool, av);
    QFETCH(bool, listOpen);
    QFETCH(bool, switchedAway);
    QFETCH(bool, reloads);
    CostEntryShell s(av);
    DesktopCostEntriesShellFeature *feature = s.feature();
    // Returns the tab expected in front afterwards, worked out from the same two flags that set
    // the scene.
    const QString expectedActive = s.openFormBehind(s.listId(), typesId, listOpen, switchedAway, [feature] {
        feature->openProjectCostEntryEdit(QStringLiteral("ce-7"));
    });
    const QString editId = editIdOf(av);

    // The helper lets earlier loads end before it runs the step, so a load left over from opening
    // the list is not taken for a reload.
    QCOMPARE(s.reloadsList([&] { feature->completeProjectCostEntrySubmission(editId); }), reloads);
    ShellPageWorld::settle();

    s.verifyCompleted(editId, expectedActive);
    // The tab must leave the global tabs as well as the workspace, or its id would remain behind
    // without a page.
    QVERIFY(!s.w.state()->globalTabIds().contains(editId));
}

// A finished resubmission has to reload the list, close its tab and drop the stored resubmission;
// a leftover one would still be found under the id.
void TestDesktopCostEntriesShellFeature::completionOfAResubmissionReloadsTheList()
{
    CostEntryShell s(false);
    s.openTab(s.listId());
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改成本录入"),
                                       DesktopDestination::projectCostEntry);
    s.openResubmission(entry);

    DesktopCostEntriesShellFeature *feature = s.feature();
    QVERIFY(s.reloadsList([&] { feature->completeProjectCostEntrySubmission(resubmitId); }));
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(resubmitId));
    QVERIFY(!s.w.state()->resubmission(resubmitId));
}

// The answer to a save can come in after its tab was closed. Such a late completion must neither
// reload the list nor move the user away from the tab now in front.
void TestDesktopCostEntriesShellFeature::completionOfAClosedTabDoesNothing()
{
    CostEntryShell s(false);
    s.openTab(s.listId());
    DesktopCostEntriesShellFeature *feature = s.feature();
    feature->openProjectCostEntryEdit(QStringLiteral("ce-7"));
    ShellPageWorld::settle();
    s.w.state()->closeFormTab(editIdOf(false));
    s.openTab(typesId);

    QVERIFY(!s.reloadsList([&] { feature->completeProjectCostEntrySubmission(editIdOf(false)); }));
    ShellPageWorld::settle();
    QCOMPARE(s.w.state()->workspace()->activeId(), typesId);
}

// Emptying the types controller depends on the menu: it keeps its data while the types can be
// entered and drops it once they cannot.
void TestDesktopCostEntriesShellFeature::typesAreSuspendedOnceTheyCannotBeEntered()
{
    CostEntryShell s(false);
    DesktopCostEntryTypeController *types = s.feature()->costEntryTypes();
    // Not awaited, so the next line sees the load under way: a controller that is loading does not
    // count as idle and empty.
    ignoringFailure(types->load());
    QVERIFY(!types->isIdleAndEmpty());
    QVERIFY(waitUntil([types] { return !types->isLoading(); }));

    // Another change of the menu leaves the types alone while they can still be entered.
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({typesId}));
    ShellPageWorld::settle();
    QVERIFY(!types->isIdleAndEmpty());

    // The spy starts only now, so the notifications of the load and of the first menu change are
    // not counted.
    QSignalSpy notified(types, &ChangeNotifier::changed);
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({s.listId()}));
    // Checked without settling: the types must be emptied during the menu change itself, not in a
    // later turn of the event loop.
    QVERIFY(types->isIdleAndEmpty());
    QCOMPARE(notified.count(), 1);

    // The shell asks on every change; an emptied controller is not suspended again.
    s.w.state()->featureChanged();
    s.w.state()->featureChanged();
    ShellPageWorld::settle();
    QCOMPARE(notified.count(), 1);
}

// Checks the types page's access twice, with all rights and after only the edit right is left, and
// tells the live checks apart from the flags the page holds.
void TestDesktopCostEntriesShellFeature::typesPageGetsItsAccessAndRefreshPushesIt()
{
    CostEntryShell s(false);
    s.openTab(typesId);
    auto *page = s.pageAt<DesktopCostEntryTypePage>(typesId);
    QVERIFY(page);
    // A reference into the page, used for the flags before the change; later the page is asked
    // again, since it is then given new access.
    const DesktopBaseDataAccess &access = page->access();
    QVERIFY(access.read);
    QVERIFY(access.create);
    QVERIFY(access.edit);
    QVERIFY(access.remove);
    QVERIFY(access.exportList);
    const DesktopCostEntryTypePageInputs inputs = s.feature()->typePageInputs();
    QCOMPARE(inputs.controller, s.feature()->costEntryTypes());
    QCOMPARE(inputs.context, s.feature()->costEntryTypeContext());
    // The registration gives the page in the tab its busy report.
    QVERIFY(page->busyReport());
    // Reporting busy from the page must mark its own tab in the workspace, and reporting the end
    // must clear that mark.
    page->busyReport()(true);
    QVERIFY(s.w.state()->workspace()->isBusy(typesId));
    page->busyReport()(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(typesId));

    // Leaves the edit right alone, while the menu still lists the types.
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("erp:costEntryType:edit")});
    // The checks answer anew before the page hears of the change.
    const DesktopBaseDataAccess held = inputs.access;
    QVERIFY(!held.canCreateNow());
    QVERIFY(held.canEditNow());
    QVERIFY(!held.canDeleteNow());
    QVERIFY(!held.canExportNow());
    // Reading remains allowed although the only permission left is the one to edit.
    QVERIFY(held.canReadNow());
    ShellPageWorld::settle();

    // The same page must still be in the tab: the refresh hands it new access and does not build
    // it again, which would lose its state.
    QCOMPARE(s.pageAt<DesktopCostEntryTypePage>(typesId), page);
    QVERIFY(page->access().read);
    QVERIFY(!page->access().create);
    QVERIFY(page->access().edit);
    QVERIFY(!page->access().remove);
    QVERIFY(!page->access().exportList);
}

APP_TEST_MAIN(TestDesktopCostEntriesShellFeature)
#include "test_desktop_cost_entries_shell_feature.moc"
