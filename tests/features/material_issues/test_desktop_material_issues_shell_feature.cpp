/*
 * Checks how a main screen serves the material issue area: what the list page is given, which tabs
 * and dialogs the openers produce, and what follows once a form has saved. A shell fixture builds
 * the screen from a domain, a set of permissions and a menu. The tests call the feature directly
 * and read tabs, pages and controllers back from the shell's state. No form is sent: a test
 * reports the save itself by calling completeSubmission with the tab's id. Features are registered
 * once, before the first shell is built.
 */
#include "core/async/ignoring_failure.h"
#include "features/desktop_features.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/shell/desktop_inventory_shell_feature.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/pages/desktop_material_issue_list_page.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"
#include "kit/forms/desktop_form_frame.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// A second page in the menu. With it in front, a test can tell staying where the user is from
// returning to the list.
const QString materialIssueOtherId = QStringLiteral("base_invoice_item");

// The list's menu code is also its tab id, so this serves the menu as well as the lookups of the
// open page.
QString materialIssueListId(bool av)
{
    return av ? QStringLiteral("av_material_issue") : QStringLiteral("material_issue");
}

// The default is the application that openEditTab and holdEditTab use, so their tab needs no
// argument. For 6201 the id is material_issue_edit:6201.
QString materialIssueEditId(const QString &issueId = QStringLiteral("6201"))
{
    return DesktopMaterialIssuesShellFeature::editTabPrefix + issueId;
}

// A shown main screen of the domain whose menu holds the material issue list and another page, and
// the stock page when asked.
struct MaterialIssueShell : FeatureShell
{
    // The default permission is the wildcard, so a test names permissions only when a right is its
    // subject. The menu comes from a static function because the base class needs it before this
    // object's own part exists.
    explicit MaterialIssueShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")},
                                bool inventory = false)
        : FeatureShell(av, permissions, menuOf(av, inventory))
    {}

    static QStringList menuOf(bool av, bool inventory)
    {
        QStringList menu{materialIssueListId(av), materialIssueOtherId};
        if (inventory) {
            menu.append(av ? DesktopInventoryShellFeature::avInventoryCode
                           : DesktopInventoryShellFeature::inventoryCode);
        }
        return menu;
    }

    // The shell's state holds the feature. The pointer is borrowed and looked up anew on each
    // call.
    DesktopMaterialIssuesShellFeature *feature() const
    {
        return w.state()->feature<DesktopMaterialIssuesShellFeature>();
    }
    // Gives the options that a form page in this tab would get, so a test can call their checks
    // without going through a page. The inbound twin differs in the destination and the option
    // type.
    DesktopWarehouseOutPageOptions outboundOptions(const QString &tabId) const
    {
        return feature()->pageOptions<DesktopWarehouseOutPageOptions>(
            pageRequest(DesktopDestination::warehouseOutbound, tabId));
    }
    DesktopWarehouseInPageOptions inboundOptions(const QString &tabId) const
    {
        return feature()->pageOptions<DesktopWarehouseInPageOptions>(
            pageRequest(DesktopDestination::warehouseInbound, tabId));
    }
    // Lets the list's own loads end, runs the step and tells whether it started a reload.
    bool reloadsList(const std::function<void()> &step) { return listReloads(feature()->list(), step); }
    // Takes the way of the list page, through the feature's own opener, with a row that is not
    // submitted yet. Use holdEditTab where the tab must exist even without the edit right.
    void openEditTab(const char *operationType = "outbound")
    {
        feature()->openEdit(materialIssueRow("6201", operationType), page);
        ShellPageWorld::settle();
    }
    // The edit tab as the shell holds it, whatever the rights.
    void holdEditTab(bool inbound)
    {
        // Puts the tab into the shell's state directly, past the feature's opener. The
        // application's id is passed beside the entry, as the tab's business record.
        w.state()->openEditTab(
            DesktopNavigationEntry(materialIssueEditId(),
                                   inbound ? QStringLiteral("编辑入库申请") : QStringLiteral("编辑出库申请"),
                                   inbound ? DesktopDestination::warehouseInbound
                                           : DesktopDestination::warehouseOutbound),
            QStringLiteral("6201"));
        ShellPageWorld::settle();
    }

    // A minimal row with an id, a direction and its two states; other fields keep their defaults.
    // By default it is a draft not yet submitted, and a test passes approved for one that can no
    // longer be edited.
    static DesktopMaterialIssueListRow materialIssueRow(const char *id, const char *operationType,
                                                        const char *approveStatus = "not_submitted")
    {
        DesktopMaterialIssueListRow row;
        row.issueId = QString::fromLatin1(id);
        row.operationType = QString::fromLatin1(operationType);
        row.status = QStringLiteral("draft");
        row.approveStatus = QString::fromLatin1(approveStatus);
        return row;
    }
};

} // namespace

// The material issue area in a main screen of either domain: its destinations, openers and rights.
class TestDesktopMaterialIssuesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void plainFormTabsShareTheShellsControllers();
    void factoryEditOpensOneTabTitledByDirection_data();
    void factoryEditOpensOneTabTitledByDirection();
    void createOpensOneDialogAtATime_data();
    void createOpensOneDialogAtATime();
    void avEditOfAnApprovedRowOpensNothing();
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void submitCheckEndsWithTheTabAndTheShell();
    void completionClosesTheFormTabAndReturnsToTheList_data();
    void completionClosesTheFormTabAndReturnsToTheList();
    void completionOfAResubmissionReloadsTheList();
    void completionTellsWhatTheClosedFormSaid();
    void completionOfAClosedTabDoesNothing();
    void completionRefreshesTheInventoryTheUserMayEnter_data();
    void completionRefreshesTheInventoryTheUserMayEnter();
};

void TestDesktopMaterialIssuesShellFeature::initTestCase()
{
    // Qt Test calls this slot once before the others, so every shell below is built with the
    // features registered.
    registerDesktopFeatures();
}

void TestDesktopMaterialIssuesShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    // Both rows hold the wildcard permission. What varies is the domain, which decides about the
    // exporter and the form controllers.
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true;
}

// The openers are callables, and an empty one tells the page that the action is not offered. Each
// is turned into a bool to compare it with the expected right.
void TestDesktopMaterialIssuesShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    MaterialIssueShell s(av, permissions);
    s.openTab(materialIssueListId(av));
    auto *list = s.pageAt<DesktopMaterialIssueListPage>(materialIssueListId(av));
    QVERIFY(list);
    const DesktopMaterialIssueListPageInputs &inputs = list->inputs();
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    // The page has to show the feature's own list controller, or a reload after a save would not
    // reach what the user sees.
    QCOMPARE(inputs.controller, feature->list());
    QCOMPARE(inputs.context, feature->listContext());
    QVERIFY(inputs.approvalDetail);
    QCOMPARE(inputs.av, av);
    // The exporter and the av repositories are there for av alone; a factory shell has neither.
    QCOMPARE(inputs.exporter.has_value(), av);
    QCOMPARE(bool(feature->avRepositories()), av);
    QCOMPARE(bool(inputs.create), create);
    // Both directions are created under the same right, so the two openers are compared with one
    // column.
    QCOMPARE(bool(inputs.createInbound), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    // The factory tabs share the shell's controllers; an av shell makes its forms per dialog.
    QCOMPARE(feature->outbound() == nullptr, av);
    QCOMPARE(feature->inbound() == nullptr, av);
}

// Opens the fixed outbound tab, not an edit tab, and expects a form in create mode that works on
// the feature's outbound controller.
void TestDesktopMaterialIssuesShellFeature::plainFormTabsShareTheShellsControllers()
{
    MaterialIssueShell s(false);
    s.w.state()->openNavigationEntry(DesktopNavigationEntry(DesktopMaterialIssuesShellFeature::outboundTabId,
                                                            QStringLiteral("出库申请"),
                                                            DesktopDestination::warehouseOutbound),
                                     false);
    ShellPageWorld::settle();
    auto *outbound = s.pageAt<DesktopWarehouseOutPage>(DesktopMaterialIssuesShellFeature::outboundTabId);
    QVERIFY(outbound);
    QCOMPARE(outbound->controller(), s.feature()->outbound());
    // The feature keeps this controller, so the page must not count as its owner.
    QVERIFY(!outbound->ownsController());
    QCOMPARE(outbound->mode(), DesktopFormMode::create);
}

void TestDesktopMaterialIssuesShellFeature::factoryEditOpensOneTabTitledByDirection_data()
{
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QString>("title");
    // Carried as int, since the type of a test column must be known to Qt's meta-type system. The
    // test casts it back to the destination.
    QTest::addColumn<int>("destination");
    QTest::newRow("inbound") << "inbound"
                             << "编辑入库申请" << int(DesktopDestination::warehouseInbound);
    QTest::newRow("outbound") << "outbound"
                              << "编辑出库申请" << int(DesktopDestination::warehouseOutbound);
}

// The tab's id is the same for both directions, built from the prefix and the application's id.
// Only the title and the destination follow the row's direction.
void TestDesktopMaterialIssuesShellFeature::factoryEditOpensOneTabTitledByDirection()
{
    QFETCH(QString, operationType);
    QFETCH(QString, title);
    QFETCH(int, destination);
    MaterialIssueShell s(false);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    s.verifyOneEditTab(
        [&](const QString &id) {
            // The temporary byte arrays live until this whole call ends, and the row copies their
            // text into strings of its own, so no pointer outlasts its buffer.
            feature->openEdit(MaterialIssueShell::materialIssueRow(id.toLatin1().constData(),
                                                                   operationType.toLatin1().constData()),
                              s.page);
        },
        QStringLiteral("6201"), QStringLiteral("material_issue_edit:6201"), title,
        DesktopDestination(destination));
    // Looked up by the form type common to both directions, so one check serves both rows.
    auto *form = s.pageAt<DesktopWarehouseFormPage>(QStringLiteral("material_issue_edit:6201"));
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopFormMode::edit);
}

void TestDesktopMaterialIssuesShellFeature::createOpensOneDialogAtATime_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("inbound");
    // Two of the four combinations, chosen so that each domain and each direction occurs once.
    QTest::newRow("factory outbound") << false << false;
    QTest::newRow("av inbound") << true << true;
}

void TestDesktopMaterialIssuesShellFeature::createOpensOneDialogAtATime()
{
    QFETCH(bool, av);
    QFETCH(bool, inbound);
    MaterialIssueShell s(av);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    // The outcome of openCreate does not matter here and is handed to ignoringFailure. The helper
    // judges by whether a dialog is open.
    s.verifyOneCreateDialog([&] { ignoringFailure(feature->openCreate(inbound, s.page)); },
                            [feature] { return feature->isDialogOpen(); });
}

// An av shell edits in a dialog and not in a tab, so a refused edit shows as no dialog opening.
// The row's approved state is what bars it, as the permissions are the wildcard.
void TestDesktopMaterialIssuesShellFeature::avEditOfAnApprovedRowOpensNothing()
{
    MaterialIssueShell s(true);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    s.verifyNoCreateDialog(
        [&] {
            feature->openEdit(MaterialIssueShell::materialIssueRow("8501", "outbound", "approved"), s.page);
        },
        [feature] { return feature->isDialogOpen(); });
}

void TestDesktopMaterialIssuesShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<bool>("inbound");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    // Each list holds a single right, so a row can show that the other right does not stand in for
    // it.
    const QStringList add{QStringLiteral("erp:materialIssue:add")};
    const QStringList edit{QStringLiteral("erp:materialIssue:edit")};
    QTest::newRow("new outbound, add") << false << false << add << true;
    QTest::newRow("new outbound, edit alone") << false << false << edit << false;
    QTest::newRow("new inbound, add") << true << false << add << true;
    QTest::newRow("edit of an outbound, edit") << false << true << edit << true;
    // The edit tab asks its own right, not the one of a new application.
    QTest::newRow("edit of an inbound, add alone") << true << true << add << false;
}

// Opens the tab the row asks for, takes the submit check from that tab's page options and compares
// its answer with the right the user holds.
void TestDesktopMaterialIssuesShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(bool, inbound);
    QFETCH(bool, editing);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    MaterialIssueShell s(false, permissions);
    QString tabId;
    if (editing) {
        // One of the edit rows lacks the edit right and still needs its tab, so the tab is placed
        // directly instead of through the opener.
        s.holdEditTab(inbound);
        tabId = materialIssueEditId();
    } else {
        tabId = inbound ? DesktopMaterialIssuesShellFeature::inboundTabId
                        : DesktopMaterialIssuesShellFeature::outboundTabId;
        s.w.state()->openNavigationEntry(
            DesktopNavigationEntry(tabId, inbound ? QStringLiteral("入库申请") : QStringLiteral("出库申请"),
                                   inbound ? DesktopDestination::warehouseInbound
                                           : DesktopDestination::warehouseOutbound),
            false);
        ShellPageWorld::settle();
    }
    // The check also refuses when its tab is gone. The tab has to be seen open first, or a false
    // answer might not come from the right.
    QVERIFY(s.w.tabIds().contains(tabId));
    const std::function<bool()> check =
        inbound ? s.inboundOptions(tabId).canSubmit : s.outboundOptions(tabId).canSubmit;
    QVERIFY(check);
    QCOMPARE(check(), allowed);
    // The id tells the form which application it edits. The form of a new application has none.
    const std::optional<QString> editId =
        inbound ? s.inboundOptions(tabId).editBusinessId : s.outboundOptions(tabId).editBusinessId;
    QCOMPARE(editId.has_value(), editing);
}

// Takes both checks once and calls the same copies again later, as a form does whose save ends
// late. The answer has to be worked out at each call and not when the options were made.
void TestDesktopMaterialIssuesShellFeature::submitCheckEndsWithTheTabAndTheShell()
{
    MaterialIssueShell s(false);
    const QString newId = DesktopMaterialIssuesShellFeature::outboundTabId;
    s.w.state()->openNavigationEntry(
        DesktopNavigationEntry(newId, QStringLiteral("出库申请"), DesktopDestination::warehouseOutbound),
        false);
    s.openEditTab();
    const std::function<bool()> createCheck = s.outboundOptions(newId).canSubmit;
    const std::function<bool()> editCheck = s.outboundOptions(materialIssueEditId()).canSubmit;
    QVERIFY(createCheck());
    QVERIFY(editCheck());

    // A save that ends after its tab closed is refused.
    s.w.state()->closeFormTab(newId);
    QVERIFY(!createCheck());
    // The edit tab is still open, so its check still allows: each check follows its own tab.
    QVERIFY(editCheck());

    // Another sign-in ends this shell's scope.
    s.w.world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    // This tab was never closed. The change of user alone turns the answer.
    QVERIFY(!editCheck());
}

void TestDesktopMaterialIssuesShellFeature::completionClosesTheFormTabAndReturnsToTheList_data()
{
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("switchedAway");
    // A reload is expected just where the list tab is open. Without it the workbench comes to the
    // front.
    QTest::addColumn<bool>("reloads");
    QTest::newRow("list open") << true << false << true;
    QTest::newRow("no list: workbench") << false << false << false;
    // The user moved to another tab during the save: it stays in front, and the form tab still closes.
    QTest::newRow("switched during the save") << true << true << true;
}

// openFormBehind arranges the tabs, opens the edit form through the callback and returns the id
// expected in front at the end. Completion is then reported, and both the tab's closing and the
// list's reload are checked.
void TestDesktopMaterialIssuesShellFeature::completionClosesTheFormTabAndReturnsToTheList()
{
    QFETCH(bool, listOpen);
    QFETCH(bool, switchedAway);
    QFETCH(bool, reloads);
    MaterialIssueShell s(false);
    const QString expectedActive = s.openFormBehind(materialIssueListId(false), materialIssueOtherId,
                                                    listOpen, switchedAway, [&s] { s.openEditTab(); });
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    QCOMPARE(s.reloadsList([&] { feature->completeSubmission(materialIssueEditId()); }), reloads);
    ShellPageWorld::settle();
    s.verifyCompleted(materialIssueEditId(), expectedActive);
    // The id must be gone from the state's global tabs too, or the shell would still hold the edit
    // tab.
    QVERIFY(!s.w.state()->globalTabIds().contains(materialIssueEditId()));
}

// A resubmission tab has an id without the edit prefix and an entry of its own in the shell's
// state. Completion has to accept that id as well, reload the list, close the tab and drop the
// entry.
void TestDesktopMaterialIssuesShellFeature::completionOfAResubmissionReloadsTheList()
{
    MaterialIssueShell s(false);
    s.openTab(materialIssueListId(false));
    const QString resubmitId = QStringLiteral("material_issue:resubmit:88");
    s.openResubmission(DesktopNavigationEntry(resubmitId, QStringLiteral("修改出库申请"),
                                              DesktopDestination::warehouseOutbound));
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    QVERIFY(s.reloadsList([&] { feature->completeSubmission(resubmitId); }));
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(resubmitId));
    QVERIFY(!s.w.state()->resubmission(resubmitId));
}

// The edit tab closes once its form saved: the form's success text goes with it, so the shell tells it.
void TestDesktopMaterialIssuesShellFeature::completionTellsWhatTheClosedFormSaid()
{
    MaterialIssueShell s(false);
    s.openTab(materialIssueListId(false));
    s.openEditTab();
    auto *form = s.pageAt<DesktopWarehouseFormPage>(materialIssueEditId());
    QVERIFY(form);
    auto *frame = form->findChild<DesktopFormFrame *>();
    QVERIFY(frame);
    // As the save leaves it.
    frame->setNotices(std::nullopt, QStringLiteral("出库申请已更新"));
    // The notice has to be read before the tab and its frame are gone. After that the toast is the
    // only place left to tell it.
    s.feature()->completeSubmission(materialIssueEditId());
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(materialIssueEditId()));
    // Matched by its ending, so text put before the form's message does not matter.
    QVERIFY(toastEndingIn(s.page->window(), QStringLiteral("出库申请已更新")));
}

// A completion that arrives after the user closed the tab must change nothing: no list reload, no
// stock refresh, no switch of tab. The stock page is in the menu, so that a refresh would be
// possible at all.
void TestDesktopMaterialIssuesShellFeature::completionOfAClosedTabDoesNothing()
{
    MaterialIssueShell s(false, {QStringLiteral("*:*:*")}, true);
    s.openTab(materialIssueListId(false));
    s.openEditTab();
    s.w.state()->closeFormTab(materialIssueEditId());
    // Another page goes in front of the list, so an unwanted return to the list would show in the
    // active id at the end.
    s.openTab(materialIssueOtherId);
    DesktopInventoryController *stock = s.w.state()->feature<DesktopInventoryShellFeature>()->stock();
    // Loads begun while the shell opened have to end first, or the later check could mistake one
    // of them for a refresh.
    QVERIFY(waitUntil([stock] { return !stock->isLoadingSummary(); }));

    DesktopMaterialIssuesShellFeature *feature = s.feature();
    QVERIFY(!s.reloadsList([&] { feature->completeSubmission(materialIssueEditId()); }));
    // Read right after the call, before any settling, since a refresh shows in the loading flag at
    // once and may soon be over.
    QVERIFY(!stock->isLoadingSummary());
    ShellPageWorld::settle();
    QCOMPARE(s.w.state()->workspace()->activeId(), materialIssueOtherId);
}

// Both rows hold the wildcard permission, so the menu entry alone decides whether the inventory is
// refreshed.
void TestDesktopMaterialIssuesShellFeature::completionRefreshesTheInventoryTheUserMayEnter_data()
{
    QTest::addColumn<bool>("inventoryInMenu");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("inventory entered") << true << true;
    QTest::newRow("no inventory in the menu") << false << false;
}

// Completes an edit and looks at the stock and ledger controllers, which must start loading
// together when the user may enter the inventory and stay still when not.
void TestDesktopMaterialIssuesShellFeature::completionRefreshesTheInventoryTheUserMayEnter()
{
    QFETCH(bool, inventoryInMenu);
    QFETCH(bool, refreshes);
    MaterialIssueShell s(false, {QStringLiteral("*:*:*")}, inventoryInMenu);
    s.openEditTab();
    // The feature is there even without its menu entry, so its controllers can be watched in both
    // rows.
    auto *inventory = s.w.state()->feature<DesktopInventoryShellFeature>();
    QVERIFY(inventory);
    DesktopInventoryController *stock = inventory->stock();
    DesktopInventoryController *ledger = inventory->ledger();
    // Both controllers have to be at rest before the step, so a loading flag seen after it belongs
    // to the completion.
    QVERIFY(waitUntil([&] { return !stock->isLoadingSummary() && !ledger->isLoadingLedgers(); }));

    s.feature()->completeSubmission(materialIssueEditId());
    // The refresh starts inside completeSubmission. Waiting before these two checks could let it
    // finish unseen.
    QCOMPARE(stock->isLoadingSummary(), refreshes);
    QCOMPARE(ledger->isLoadingLedgers(), refreshes);
    // The tab closes in both rows; the menu decides only about the refresh.
    QVERIFY(!s.w.tabIds().contains(materialIssueEditId()));
    // Lets the refreshes started here end before the shell goes out of scope.
    QVERIFY(waitUntil([&] { return !stock->isLoadingSummary() && !ledger->isLoadingLedgers(); }));
}

APP_TEST_MAIN(TestDesktopMaterialIssuesShellFeature)
#include "test_desktop_material_issues_shell_feature.moc"
