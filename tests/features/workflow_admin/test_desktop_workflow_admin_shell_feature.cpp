/*
 * Tests the workflow administration feature inside a whole main screen instead of alone. Each case
 * builds its own shell, takes the feature from the shell's state, then opens a tab or changes menu
 * or permissions and looks at the feature's controllers. Features are registered once before the
 * cases run, as the shell lookups depend on it. Loads and access changes take effect later, so the
 * cases wait or settle before they check.
 */
#include "core/async/ignoring_failure.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_features.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/desktop_workflow_definition_controller.h"
#include "features/workflow_admin/desktop_workflow_spel_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_spel_page.h"
#include "features/workflow_admin/shell/desktop_workflow_admin_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/feature_shell.h"
#include "support/base_data_access_flags.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using WorkflowFeature = DesktopWorkflowAdminShellFeature;

// A main screen set up with the codes of this feature's three destinations: expressions,
// definitions and categories. Everything a case reaches through it belongs to that one shell, so
// cases share no controllers.
struct WorkflowShell : FeatureShell
{
    // The default permission is the wildcard, so a case that names no rights runs with full ones.
    // Cases about rights pass their own list.
    explicit WorkflowShell(const QStringList &permissions = {QStringLiteral("*:*:*")}, bool av = false)
        : FeatureShell(
              av, permissions,
              {WorkflowFeature::spelCode, WorkflowFeature::definitionCode, WorkflowFeature::categoryCode})
    {}

    // Looked up through the shell's state at each call instead of being stored, so there is no
    // pointer here to go stale.
    WorkflowFeature *feature() const { return w.state()->feature<WorkflowFeature>(); }
};

} // namespace

// The workflow administration in a main screen: the expression library in place of its placeholder,
// padded, with the four rights of its feature and no export, busy under its code, suspended when
// access goes; the definitions' checks over "workflow_definition"; everything ended with the shell.
class TestDesktopWorkflowAdminShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void spelDestinationBuildsThePage_data();
    void spelDestinationBuildsThePage();
    void busyMarksTheTab();
    void losingAccessSuspendsTheLibrary();
    void definitionsAskTheirFeature();
    void disposedWithTheShell();
};

void TestDesktopWorkflowAdminShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

// Each row gives the permission codes, the av switch and the flags expected from the page. A dash
// stands in the place of a right that is not held.
void TestDesktopWorkflowAdminShellFeature::spelDestinationBuildsThePage_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("flags");
    // All rights but the last, which stays a dash even under the wildcard because the library has
    // no export.
    QTest::newRow("everything") << QStringList{QStringLiteral("*:*:*")} << false << "rced-";
    QTest::newRow("everything, av") << QStringList{QStringLiteral("*:*:*")} << true << "rced-";
    // No query or edit code is given: the r is there all the same, since reading the library needs
    // no code, while the place for editing turns into a dash, so "rced-" becomes "rc-d-".
    QTest::newRow("add and remove") << QStringList{QStringLiteral("workflow:spel:add"),
                                                   QStringLiteral("workflow:spel:remove")}
                                    << false << "rc-d-";
}

void TestDesktopWorkflowAdminShellFeature::spelDestinationBuildsThePage()
{
    QFETCH(QStringList, permissions);
    QFETCH(bool, av);
    WorkflowShell s(permissions, av);
    WorkflowFeature *feature = s.feature();
    QVERIFY(feature);
    s.openTab(WorkflowFeature::spelCode);
    auto *page = s.pageAt<DesktopWorkflowSpelPage>(WorkflowFeature::spelCode);
    QVERIFY(page);
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::workflowSpel));
    // QTEST compares with the row's "flags" column. The same text must come from both helpers, so
    // the two readings of the page's access may not drift apart.
    QTEST(baseDataFlagsOf(page->access()), "flags");
    QTEST(baseDataLiveFlagsOf(page->access()), "flags");
    // The inputs must carry the feature's own controller and context, compared by identity; a
    // second controller would escape the feature's suspend and dispose.
    const DesktopWorkflowSpelPageInputs inputs = feature->spelPageInputs();
    QCOMPARE(inputs.controller, feature->spels());
    QCOMPARE(inputs.context, feature->spelContext());
}

void TestDesktopWorkflowAdminShellFeature::busyMarksTheTab()
{
    WorkflowShell s;
    s.openTab(WorkflowFeature::spelCode);
    auto *page = s.pageAt<DesktopWorkflowSpelPage>(WorkflowFeature::spelCode);
    // The report is a callable the page holds and may be empty, so it is checked before it is
    // called.
    QVERIFY(page && page->busyReport());
    // Calling the report by hand stands for a running operation, so the case needs no real
    // request. Both directions are checked, because a mark that is set but not cleared would leave
    // the tab busy.
    page->busyReport()(true);
    QVERIFY(s.w.state()->workspace()->isBusy(WorkflowFeature::spelCode));
    page->busyReport()(false);
    QVERIFY(!s.w.state()->workspace()->isBusy(WorkflowFeature::spelCode));
}

void TestDesktopWorkflowAdminShellFeature::losingAccessSuspendsTheLibrary()
{
    WorkflowShell s;
    WorkflowFeature *feature = s.feature();
    s.openTab(WorkflowFeature::spelCode);
    // The library must be loading or filled first; otherwise the emptiness check after the menu
    // change would pass without any suspension.
    QVERIFY(waitUntil([&] { return !feature->spels()->isIdleAndEmpty(); }));
    // The categories are loaded by hand although their tab is not opened, so that the case also
    // shows a controller without a page being emptied.
    ignoringFailure(feature->categories()->load());
    QVERIFY(waitUntil([&] { return !feature->categories()->isIdleAndEmpty(); }));
    // Attached just before the menu changes, so that the notifications of the suspension are
    // counted.
    QSignalSpy notified(feature->spels(), &ChangeNotifier::changed);
    // The library needs no permission code: the menu no longer holding it takes it away.
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({WorkflowFeature::definitionCode}));
    ShellPageWorld::settle();
    QVERIFY(feature->spels()->isIdleAndEmpty());
    QVERIFY(feature->categories()->isIdleAndEmpty());
    // The number itself is open, at least one; what matters is that the second round below adds
    // nothing to it.
    const int once = notified.count();
    QVERIFY(once >= 1);
    // The shell asks on every change; an emptied controller is not suspended again.
    s.w.state()->featureChanged();
    ShellPageWorld::settle();
    QCOMPARE(notified.count(), once);
}

void TestDesktopWorkflowAdminShellFeature::definitionsAskTheirFeature()
{
    WorkflowShell s({QStringLiteral("workflow:definition:query")});
    // The same controller is kept through both permission changes, so the answers below must
    // follow the current permissions and not those present when it was made.
    DesktopWorkflowDefinitionController *definitions = s.feature()->definitions();
    QVERIFY(definitions->canRead());
    QVERIFY(!definitions->canDelete());
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("workflow:definition:query"),
                                          QStringLiteral("workflow:definition:remove")});
    ShellPageWorld::settle();
    QVERIFY(definitions->canDelete());
    // Removing depends on reading: query alone gives read, query with remove gives both, and
    // remove alone gives neither.
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("workflow:definition:remove")});
    ShellPageWorld::settle();
    QVERIFY(!definitions->canRead());
    QVERIFY(!definitions->canDelete());
}

void TestDesktopWorkflowAdminShellFeature::disposedWithTheShell()
{
    // A QPointer turns null when its object is destroyed. They are declared outside the block so
    // that they can be read after the shell is gone.
    QPointer<DesktopWorkflowSpelController> spels;
    QPointer<DesktopWorkflowDefinitionController> definitions;
    QPointer<DesktopWorkflowCategoryController> categories;
    {
        WorkflowShell s;
        spels = s.feature()->spels();
        definitions = s.feature()->definitions();
        categories = s.feature()->categories();
        // Disposed by hand while the shell still lives, because the disposed state can be read
        // only as long as the controllers exist. The end of the block then destroys an already
        // disposed feature.
        s.feature()->dispose();
        QVERIFY(spels->isDisposed());
        QVERIFY(definitions->isDisposed());
        QVERIFY(categories->isClosed());
    }
    // Disposing ends the controllers' work; these checks show that the objects themselves are also
    // gone with the shell.
    QVERIFY(!spels);
    QVERIFY(!definitions);
    QVERIFY(!categories);
}

APP_TEST_MAIN(TestDesktopWorkflowAdminShellFeature)
#include "test_desktop_workflow_admin_shell_feature.moc"
