/*
 * Runs the labour area inside a whole main screen and checks what its tabs, dialogs and pages end
 * up with under given permissions. LaborShell builds such a screen from a permission list, a
 * domain flag and a menu; the tests then act through the feature or the workspace state and read
 * back tab ids, pages and page options. Work started directly on the feature or the state is
 * followed by ShellPageWorld::settle before its effect is read. The features are registered once
 * before the first test, because the destination lookups and every shell depend on that.
 */
#include "core/async/ignoring_failure.h"
#include "features/desktop_features.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/pages/desktop_labor_accounting_list_page.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "features/labor/pages/desktop_labor_rule_page.h"
#include "features/labor/shell/desktop_labor_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Serves both as the menu entry that grants the list and as the id of the list's tab in a factory
// shell.
const QString laborListId = QStringLiteral("labor_accounting");
const QString laborResubmitId = QStringLiteral("labor_accounting:resubmit:88");

// The report id is part of the tab id, so reports 42 and 43 give "labor_accounting_edit:42" and
// "labor_accounting_edit:43" and can be open side by side.
QString laborEditId(const QString &reportId = QStringLiteral("42"))
{
    return QStringLiteral("labor_accounting_edit:") + reportId;
}

// A shown factory main screen whose menu holds the labour list.
struct LaborShell : FeatureShell
{
    // By default the shell holds the wildcard right, is a factory shell and shows only the list.
    // The base class gets the list id of the chosen domain even when a test passes a menu of its
    // own.
    explicit LaborShell(const QStringList &permissions = {QStringLiteral("*:*:*")}, bool inAv = false,
                        QStringList menu = {})
        : FeatureShell(inAv, permissions, {inAv ? QStringLiteral("av_labor_accounting") : laborListId})
    {
        // An empty menu means "just the list of this domain", so this constructor cannot build a
        // shell with no menu entry at all.
        if (menu.isEmpty()) {
            menu = {inAv ? QStringLiteral("av_labor_accounting") : laborListId};
        }
        // The labour area is a capability of the tenant.
        w.world.loadAll(w.scope, permissions,
                        ShellPageWorld::capabilities() + QStringList{QStringLiteral("production_report")},
                        AccessWorld::menuGranting(menu));
        // Settled here so that a test can ask for the feature or open a tab right after
        // construction.
        ShellPageWorld::settle();
    }

    DesktopLaborShellFeature *feature() const { return w.state()->feature<DesktopLaborShellFeature>(); }
    // Asks the feature for the options of a form tab directly, so that a test can call the submit
    // check without pressing anything on the page. The tab should already be open, as the edit and
    // resubmission data belong to its id.
    DesktopLaborAccountingPageOptions formOptions(const QString &tabId) const
    {
        return feature()->formPageOptions(pageRequest(DesktopDestination::laborAccounting, tabId));
    }
};

} // namespace

// The labour area in a main screen: the form's destination, its openers, submit checks and completion.
class TestDesktopLaborShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formTabsOwnTheirControllers();
    void createOpensOneDialogAndNeedsTheRight();
    void editOpensOneTabPerReport();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two names must change together.
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void resubmissionTabOpensTheFormAndCompletes();
    void completionClosesTheFormTab();
    void avShellOpensTheAvForm();
    void listPageOfTheDomain_data();
    void listPageOfTheDomain();
    void ruleEditorOnAPaddedTab();
};

// Qt Test calls this slot once before the other tests. Without the registration the destination
// lookups below would have nothing to find.
void TestDesktopLaborShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopLaborShellFeature::formTabsOwnTheirControllers()
{
    LaborShell s;
    DesktopLaborShellFeature *feature = s.feature();
    QVERIFY(feature);
    QVERIFY(feature->laborAccounting());
    const DesktopDestinationPageFactory *factory =
        DesktopDestinationPages::find(DesktopDestination::laborAccounting);
    // The pointer is tested first, so a destination that is not registered fails the check instead
    // of being dereferenced.
    QVERIFY(factory && factory->create && factory->identity);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::laborAccounting));

    feature->openLaborAccountingEdit(QStringLiteral("42"));
    ShellPageWorld::settle();
    auto *form = s.pageAt<DesktopLaborAccountingPage>(laborEditId());
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopLaborAccountingPage::Mode::edit);
    // The edit tab works through a controller of its own, never the list's.
    QVERIFY(form->ownsController());
    QVERIFY(form->controller() != feature->laborAccounting());
}

// Tries the opener twice: with the wildcard right, where one dialog is expected, and with the edit
// right alone, which must not be enough to create.
void TestDesktopLaborShellFeature::createOpensOneDialogAndNeedsTheRight()
{
    {
        LaborShell s;
        DesktopLaborShellFeature *feature = s.feature();
        // The opener's own result is dropped; the outcome is judged by the second function, which
        // reports whether the feature has a dialog open.
        s.verifyOneCreateDialog([&] { ignoringFailure(feature->openLaborAccountingForm(s.page)); },
                                [feature] { return feature->isDialogOpen(); });
    }
    LaborShell denied({QStringLiteral("erp:productionReport:edit")});
    DesktopLaborShellFeature *feature = denied.feature();
    denied.verifyNoCreateDialog([&] { ignoringFailure(feature->openLaborAccountingForm(denied.page)); },
                                [feature] { return feature->isDialogOpen(); });
}

// Opens report 42 through the shared check, then report 43, which must add a second tab rather
// than reuse the first.
void TestDesktopLaborShellFeature::editOpensOneTabPerReport()
{
    LaborShell s;
    DesktopLaborShellFeature *feature = s.feature();
    s.verifyOneEditTab([feature](const QString &id) { feature->openLaborAccountingEdit(id); },
                       QStringLiteral("42"), laborEditId(), QStringLiteral("编辑用工核算"),
                       DesktopDestination::laborAccounting);
    feature->openLaborAccountingEdit(QStringLiteral("43"));
    ShellPageWorld::settle();
    // The whole list is compared, so a duplicate tab for 42 or a different order fails as well.
    QCOMPARE(s.w.tabIds(), (QStringList{laborEditId(), laborEditId(QStringLiteral("43"))}));

    // Without the edit right no tab opens.
    LaborShell denied({QStringLiteral("erp:productionReport:add")});
    denied.feature()->openLaborAccountingEdit(QStringLiteral("42"));
    ShellPageWorld::settle();
    QVERIFY(denied.w.tabIds().isEmpty());
}

// Each row holds a single right, so a pass cannot come from another one. The last row shows that
// the av create right does not count in a factory shell.
void TestDesktopLaborShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    const QString erp = QStringLiteral("erp:productionReport:");
    QTest::newRow("new, create right") << false << QStringList{erp + "add"} << true;
    QTest::newRow("new, edit right only") << false << QStringList{erp + "edit"} << false;
    QTest::newRow("edit, edit right") << true << QStringList{erp + "edit"} << true;
    QTest::newRow("edit, create right only") << true << QStringList{erp + "add"} << false;
    QTest::newRow("new, av create right") << false << QStringList{"av:productionReport:add"} << false;
}

void TestDesktopLaborShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(bool, editing);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    LaborShell s(permissions);
    QString tabId;
    if (editing) {
        // Opened as the shell does, so that its check is asked whatever the right to open it.
        tabId = laborEditId();
        // The report id is passed beside the tab id; it is what makes editBusinessId present in
        // the options below, while the new form opened in the other branch has none.
        s.w.state()->openEditTab(DesktopNavigationEntry(tabId, QStringLiteral("编辑用工核算"),
                                                        DesktopDestination::laborAccounting),
                                 QStringLiteral("42"));
    } else {
        tabId = QStringLiteral("labor_accounting_form");
        s.w.state()->openNavigationEntry(
            DesktopNavigationEntry(tabId, QStringLiteral("用工核算"), DesktopDestination::laborAccounting),
            false);
    }
    ShellPageWorld::settle();
    const DesktopLaborAccountingPageOptions options = s.formOptions(tabId);
    QCOMPARE(options.editBusinessId.has_value(), editing);
    // The check must be set before the next line calls it.
    QVERIFY(options.canSubmit);
    QCOMPARE(options.canSubmit(), allowed);
    // The options carry no finished controller, only the means to create one. That is how a form
    // on a tab comes to own its controller instead of sharing the list's.
    QVERIFY(!options.controller);
    QVERIFY(options.createController);
    QVERIFY(options.onSubmitted);
}

void TestDesktopLaborShellFeature::resubmissionTabOpensTheFormAndCompletes()
{
    LaborShell s;
    const DesktopNavigationEntry entry(laborResubmitId, QStringLiteral("修改用工核算"),
                                       DesktopDestination::laborAccounting);
    // The returned resubmission is kept to compare with the one in the form's options: the form
    // must work on that same one.
    const auto resubmission = s.openResubmission(entry);
    auto *form = s.pageAt<DesktopLaborAccountingPage>(laborResubmitId);
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopLaborAccountingPage::Mode::resubmit);
    QVERIFY(form->ownsController());
    QVERIFY(s.formOptions(laborResubmitId).resubmit == resubmission);

    // Brings the list to the front, so completion has to find the form by the id it is given and
    // not by the active tab.
    s.openTab(laborListId);
    // Completed on its own tab, while another is in front.
    s.feature()->completeLaborAccountingSubmission(laborResubmitId);
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(laborResubmitId));
    // Closing the tab is not enough: the state must also forget the resubmission stored under its
    // id, while the list stays active.
    QVERIFY(!s.w.state()->resubmission(laborResubmitId));
    QCOMPARE(s.w.state()->workspace()->activeId(), laborListId);
}

void TestDesktopLaborShellFeature::completionClosesTheFormTab()
{
    LaborShell s;
    DesktopLaborShellFeature *feature = s.feature();
    // The list is opened before the form so that there is a tab to return to once the form has
    // closed.
    s.openTab(laborListId);
    feature->openLaborAccountingEdit(QStringLiteral("42"));
    ShellPageWorld::settle();
    // Confirms that the form is in front first; otherwise the list being active at the end would
    // prove nothing.
    QCOMPARE(s.w.state()->workspace()->activeId(), laborEditId());
    feature->completeLaborAccountingSubmission(laborEditId());
    ShellPageWorld::settle();
    s.verifyCompleted(laborEditId(), laborListId);
}

// Checks the av side of the same opener, then that a factory shell has neither the av part nor an
// av form controller, which comes back null there.
void TestDesktopLaborShellFeature::avShellOpensTheAvForm()
{
    LaborShell s({QStringLiteral("*:*:*")}, true);
    DesktopLaborShellFeature *feature = s.feature();
    QVERIFY(feature && feature->avLabor());
    s.verifyOneCreateDialog([&] { ignoringFailure(feature->openLaborAccountingForm(s.page)); },
                            [feature] { return feature->isDialogOpen(); });
    // The av form works with the av checks and the tenant's rule.
    std::unique_ptr<DesktopLaborAccountingController> form(feature->newAvLaborFormController());
    QVERIFY(form);
    QVERIFY(form->strictValidation());
    // No page owns this controller, so the test disposes it itself. The unique_ptr deletes it at
    // the end of the test, before the shell declared above it is destroyed.
    form->dispose();
    LaborShell factory;
    QVERIFY(!factory.feature()->avLabor());
    QVERIFY(!factory.feature()->newAvLaborFormController());
}

// The two domains differ in tab id and in the code for a report in approval: "approving" for the
// factory, "pending" for av.
void TestDesktopLaborShellFeature::listPageOfTheDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("tabId");
    QTest::addColumn<QString>("inApproval");
    QTest::newRow("factory") << false << laborListId << "approving";
    QTest::newRow("av") << true << "av_labor_accounting"
                        << "pending";
}

void TestDesktopLaborShellFeature::listPageOfTheDomain()
{
    QFETCH(bool, av);
    QFETCH(QString, tabId);
    QFETCH(QString, inApproval);
    const DesktopDestinationPageFactory *factory =
        DesktopDestinationPages::find(DesktopDestination::laborAccountingList);
    QVERIFY(factory && factory->create && factory->refresh);
    QVERIFY(DesktopDestinationPages::isUnpadded(DesktopDestination::laborAccountingList));
    // One destination serves both domains, with the av tab id listed as its only counterpart.
    QCOMPARE(factory->avCounterparts, QStringList{QStringLiteral("av_labor_accounting")});

    LaborShell s({QStringLiteral("*:*:*")}, av);
    s.openTab(tabId);
    auto *page = s.pageAt<DesktopLaborAccountingListPage>(tabId);
    QVERIFY(page);
    const DesktopLaborAccountingListPageInputs &inputs = page->inputs();
    // Unlike a form on a tab, the list page shares the controllers held by the feature.
    QCOMPARE(inputs.controller, s.feature()->list());
    QCOMPARE(inputs.laborForm, s.feature()->laborAccounting());
    QCOMPARE(inputs.inApprovalCode, inApproval);
    QVERIFY(inputs.approvalDetail);
    QVERIFY(inputs.mayDelete && inputs.mayExport && inputs.create && inputs.edit);
    // Only the av list gets an exporter, although mayExport holds in both domains.
    QCOMPARE(bool(inputs.exporter), av);

    // Without the rights of the list the page offers none of its actions.
    LaborShell bare({QStringLiteral("erp:productionReport:query")}, false);
    // Taken straight from the feature, so no tab has to be opened for a user who holds the query
    // right alone.
    const DesktopLaborAccountingListPageInputs none = bare.feature()->listPageInputs(nullptr);
    QVERIFY(!none.mayDelete && !none.mayExport && !none.create && !none.edit);
}

// Opens the rule page for two users. The wildcard right allows reading and publishing; the query
// right still shows the page and allows reading, but not publishing.
void TestDesktopLaborShellFeature::ruleEditorOnAPaddedTab()
{
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::laborCalculationRule));
    // Replaces the default menu, so these shells are granted the rule page and not the list.
    const QStringList menu{QStringLiteral("base_labor_calculation_rule")};
    LaborShell s({QStringLiteral("*:*:*")}, false, menu);
    s.openTab(QStringLiteral("base_labor_calculation_rule"));
    auto *page = s.pageAt<DesktopLaborRulePage>(QStringLiteral("base_labor_calculation_rule"));
    QVERIFY(page);
    QVERIFY(page->controller()->canRead());
    QVERIFY(page->controller()->canPublish());
    LaborShell readOnly({QStringLiteral("erp:productionReport:query")}, false, menu);
    readOnly.openTab(QStringLiteral("base_labor_calculation_rule"));
    auto *shown = readOnly.pageAt<DesktopLaborRulePage>(QStringLiteral("base_labor_calculation_rule"));
    QVERIFY(shown);
    QVERIFY(shown->controller()->canRead());
    QVERIFY(!shown->controller()->canPublish());
}

// The test class is declared with Q_OBJECT in a .cpp file, so the .moc include after this line
// must stay for its meta-object code to be built.
APP_TEST_MAIN(TestDesktopLaborShellFeature)
#include "test_desktop_labor_shell_feature.moc"
