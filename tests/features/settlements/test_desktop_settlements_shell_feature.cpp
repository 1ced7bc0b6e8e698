/*
 * Checks what a main screen hands out for settlements and ratios: controllers, dialogs, tabs and
 * page inputs, in the factory and the av domain. Each test builds a SettlementShell for a domain
 * and a set of permission codes, takes the feature from the shell's state, opens something through
 * it and reads back tab ids, pages or options. The feature's own lists and controllers are
 * compared with those the pages hold, so a page wired to another object fails. Openings have to
 * settle before tabs and pages are read. The features are registered once, before the first shell
 * is built.
 */
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_features.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "features/settlements/av_settlement_list_repository.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/desktop_project_settlement_list_controller.h"
#include "features/settlements/pages/desktop_project_settlement_list_page.h"
#include "features/settlements/pages/desktop_project_settlement_page.h"
#include "features/settlements/project_settlement_controller.h"
#include "features/settlements/ratios/pages/desktop_ratio_page.h"
#include "features/settlements/settlement_capability.h"
#include "features/settlements/shell/desktop_settlements_shell_feature.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// One id per domain serves as the menu entry, as the tab to open and as the key under which the
// page is looked up.
QString listIdOf(bool av)
{
    return av ? QStringLiteral("av_project_settlement") : QStringLiteral("project_settlement");
}

// The ratio entry has the same id in both domains, so it goes into each shell's menu unchanged.
const QString ratioId = QStringLiteral("base_ratio");

// A shown main screen of the domain whose menu holds the settlement list and the ratios.
struct SettlementShell : FeatureShell
{
    // The wildcard is the default right. A test of refusals passes its own codes, while the menu
    // entries stay the same whatever the codes are.
    explicit SettlementShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {listIdOf(av), ratioId})
    {}

    DesktopSettlementsShellFeature *feature() const
    {
        return w.state()->feature<DesktopSettlementsShellFeature>();
    }
    // Asks the feature for options directly instead of reading them from a page, so they can be
    // checked even where the user may not edit. The tab id carries the difference between an edit
    // and a resubmission.
    DesktopProjectSettlementPageOptions formOptions(const QString &tabId) const
    {
        return feature()->formPageOptions(pageRequest(DesktopDestination::projectSettlement, tabId));
    }
};

// Disposes and deletes a controller the feature handed out.
struct OwnedController
{
    // Takes ownership of the pointer. Null is accepted, because the destructor checks for it.
    explicit OwnedController(DesktopProjectSettlementController *controller)
        : value(controller)
    {}
    // The controller is disposed while it still exists and only then deleted.
    ~OwnedController()
    {
        if (value) {
            value->dispose();
            delete value;
        }
    }
    // A copy would dispose and delete the same controller a second time.
    Q_DISABLE_COPY_MOVE(OwnedController)
    DesktopProjectSettlementController *value = nullptr;
};

} // namespace

// The settlements' objects in a main screen of either domain: which form controllers it hands out and
// what they are built over.
class TestDesktopSettlementsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factoryShellHandsOutNoAvController();
    void avShellGivesEachFormItsOwnController();
    void avControllerReadsTheShellsCapabilities();
    void disposedFeatureHandsOutNone();
    // Qt Test calls a slot ending in _data first and then runs the test of the same name once for
    // each row it added.
    void createOpensOneDialogUnderTheCreateRight_data();
    void createOpensOneDialogUnderTheCreateRight();
    void editOpensOneTabPerSettlement_data();
    void editOpensOneTabPerSettlement();
    void eachTabHasItsOwnController_data();
    void eachTabHasItsOwnController();
    void returnedSettlementOpensItsResubmissionTab();
    void completionClosesTheTabAndReloadsTheList();
    void listPageGetsWhatTheRightsAllow_data();
    void listPageGetsWhatTheRightsAllow();
    void ratioPageGetsItsRights();
};

// Qt Test runs this slot once before all the tests, so every shell is built with the features
// already registered.
void TestDesktopSettlementsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopSettlementsShellFeature::factoryShellHandsOutNoAvController()
{
    SettlementShell shell(false);
    // The feature is there in a factory shell too, so the two nulls below come from the domain and
    // not from a missing feature.
    QVERIFY(shell.feature() != nullptr);
    QCOMPARE(shell.feature()->createAvSettlementController([] { return true; }), nullptr);
    QCOMPARE(shell.feature()->createAvSettlementEditController(), nullptr);
}

void TestDesktopSettlementsShellFeature::avShellGivesEachFormItsOwnController()
{
    SettlementShell shell(true);
    // The owners are declared after the shell and so are destroyed before it, in reverse order:
    // the controllers go while the feature is still alive.
    const OwnedController create(shell.feature()->createAvSettlementController([] { return true; }));
    const OwnedController other(shell.feature()->createAvSettlementController([] { return true; }));
    const OwnedController edit(shell.feature()->createAvSettlementEditController());
    QVERIFY(create.value && other.value && edit.value);
    QVERIFY(create.value != other.value);
    QVERIFY(create.value->delegate() && edit.value->delegate());
    // Two distinct wrappers could still sit over one delegate, so the delegates are compared as
    // well.
    QVERIFY(create.value->delegate() != other.value->delegate());
    QVERIFY(create.value->delegate()->isAv());
    QVERIFY(bool(create.value->attachmentUploader()));
}

void TestDesktopSettlementsShellFeature::avControllerReadsTheShellsCapabilities()
{
    SettlementShell shell(true);
    const OwnedController controller(shell.feature()->createAvSettlementController([] { return true; }));
    QVERIFY(controller.value);
    // Until initialize has run, the capability equals a default one, so the match at the end must
    // come from the loading.
    QVERIFY(controller.value->capability() == DesktopSettlementCapability{});
    auto task = controller.value->initialize();
    QVERIFY(waitForTask(task));
    // The expected value is worked out from the codes the shell's world serves, read for the av
    // domain, and then mapped to the desktop form.
    const DesktopSettlementCapability expected = DesktopSettlementCapability::fromRoot(
        SettlementCapability::from(ErpCapabilitySet(ShellPageWorld::capabilities()), true));
    // Pins one field on its own, so the comparison below is made against a value known to say
    // something.
    QVERIFY(expected.paymentAmount == DesktopSettlementCostMode::automatic);
    QVERIFY(controller.value->capability() == expected);
}

// The feature object can still be reached after dispose, but the calls that gave controllers in
// the av test now give null.
void TestDesktopSettlementsShellFeature::disposedFeatureHandsOutNone()
{
    SettlementShell shell(true);
    shell.feature()->dispose();
    QCOMPARE(shell.feature()->createAvSettlementController([] { return true; }), nullptr);
    QCOMPARE(shell.feature()->createAvSettlementEditController(), nullptr);
}

void TestDesktopSettlementsShellFeature::createOpensOneDialogUnderTheCreateRight_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopSettlementsShellFeature::createOpensOneDialogUnderTheCreateRight()
{
    QFETCH(bool, av);
    {
        // The shell lives in its own block, so it is gone before the second shell of the same
        // domain is built.
        SettlementShell s(av);
        DesktopSettlementsShellFeature *feature = s.feature();
        s.verifyOneCreateDialog([&] { feature->openProjectSettlementForm(s.page); },
                                [feature] { return feature->isSettlementDialogOpen(); });
    }
    // The code belongs to the shell's own domain and only the create right is missing, so a
    // refusal here cannot be due to a code of the wrong domain.
    SettlementShell denied(av, {av ? QStringLiteral("av:projectSettlement:edit")
                                   : QStringLiteral("erp:projectSettlement:edit")});
    DesktopSettlementsShellFeature *feature = denied.feature();
    denied.verifyNoCreateDialog([&] { feature->openProjectSettlementForm(denied.page); },
                                [feature] { return feature->isSettlementDialogOpen(); });
}

void TestDesktopSettlementsShellFeature::editOpensOneTabPerSettlement_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopSettlementsShellFeature::editOpensOneTabPerSettlement()
{
    QFETCH(bool, av);
    SettlementShell s(av);
    DesktopSettlementsShellFeature *feature = s.feature();
    // No domain prefix in either domain.
    const QString editId = QStringLiteral("project_settlement_edit:7201");
    s.verifyOneEditTab([feature](const QString &id) { feature->openProjectSettlementEdit(id); },
                       QStringLiteral("7201"), editId, QStringLiteral("编辑项目结算"),
                       DesktopDestination::projectSettlement);
    QVERIFY(s.w.state()->globalTabIds().contains(editId));
    // A second settlement gets a tab of its own. The exact list also shows that 7201 still has one
    // tab and that the new one follows it.
    feature->openProjectSettlementEdit(QStringLiteral("7202"));
    ShellPageWorld::settle();
    QCOMPARE(s.w.tabIds(), (QStringList{editId, QStringLiteral("project_settlement_edit:7202")}));
}

void TestDesktopSettlementsShellFeature::eachTabHasItsOwnController_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("factory, edit right") << false << QStringList{"erp:projectSettlement:edit"} << true;
    // The right to create does not cover editing.
    QTest::newRow("factory, create right only") << false << QStringList{"erp:projectSettlement:add"} << false;
    QTest::newRow("av, edit right") << true << QStringList{"av:projectSettlement:edit"} << true;
    // Rights count per domain: the factory code allows nothing in an av shell, though the action
    // is the same.
    QTest::newRow("av, factory edit right") << true << QStringList{"erp:projectSettlement:edit"} << false;
}

void TestDesktopSettlementsShellFeature::eachTabHasItsOwnController()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    SettlementShell s(av, permissions);
    // The tab as the shell opens a record's edit of the destination, whatever the user may do.
    s.w.state()->openEditTab(DesktopDestination::projectSettlement, QStringLiteral("7201"));
    ShellPageWorld::settle();
    const QString editId = QStringLiteral("project_settlement_edit:7201");
    const DesktopProjectSettlementPageOptions options = s.formOptions(editId);
    // The tab id project_settlement_edit:7201 leads to options for settlement 7201.
    QCOMPARE(options.editBusinessId, std::optional<QString>(QStringLiteral("7201")));
    // The right is handed over as a callable, so it has to be set before the next line may call
    // it.
    QVERIFY(options.canSubmit);
    QCOMPARE(options.canSubmit(), allowed);
    // No tab shares a controller: a factory page makes its own, an av one asks the feature.
    QCOMPARE(options.controller, nullptr);
    QCOMPARE(bool(options.createController), av);
    // The page is looked up only in the rows with the edit right. The others end with the options,
    // whose canSubmit answers false.
    if (allowed) {
        auto *page = s.pageAt<DesktopProjectSettlementPage>(editId);
        QVERIFY(page);
        QVERIFY(page->ownsController());
        QCOMPARE(page->mode(), DesktopProjectSettlementPage::Mode::edit);
    }
}

void TestDesktopSettlementsShellFeature::returnedSettlementOpensItsResubmissionTab()
{
    SettlementShell s(false);
    const std::optional<DesktopApprovalsShellFeature::ResubmitTarget> target =
        DesktopApprovalsShellFeature::resubmitTargetOf(QStringLiteral("/project-settlement"));
    // The target is dereferenced on the next line, so a path that leads nowhere must stop the test
    // here.
    QVERIFY(target);
    QCOMPARE(target->destination, DesktopDestination::projectSettlement);
    // The prefix differs from project_settlement_edit, so an edit and a resubmission of 7201 have
    // different tab ids.
    const QString tabId = QStringLiteral("project_settlement:resubmit:7201");
    const DesktopNavigationEntry entry(tabId, QStringLiteral("修改项目结算"),
                                       DesktopDestination::projectSettlement);
    // Gives back the resubmission it opened, which the last check compares with the one in the
    // page's options.
    const auto resubmission = s.openResubmission(entry);
    ShellPageWorld::settle();
    auto *page = s.pageAt<DesktopProjectSettlementPage>(tabId);
    QVERIFY(page);
    QCOMPARE(page->mode(), DesktopProjectSettlementPage::Mode::resubmit);
    QVERIFY(s.formOptions(tabId).resubmit == resubmission);
}

void TestDesktopSettlementsShellFeature::completionClosesTheTabAndReloadsTheList()
{
    SettlementShell s(false);
    // The list tab is opened first, so that a list is on show when the completion asks for the
    // reload.
    s.openTab(listIdOf(false));
    DesktopSettlementsShellFeature *feature = s.feature();
    feature->openProjectSettlementEdit(QStringLiteral("7201"));
    ShellPageWorld::settle();
    const QString editId = QStringLiteral("project_settlement_edit:7201");
    // The completion runs inside the check, which watches the feature's own list controller while
    // it happens.
    QVERIFY(s.listReloads(feature->settlementList(),
                          [&] { feature->completeProjectSettlementSubmission(editId); }));
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(editId));
}

void TestDesktopSettlementsShellFeature::listPageGetsWhatTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exports");
    // The rows join a prefix and an action: erp + "edit" gives erp:projectSettlement:edit.
    const QString erp = QStringLiteral("erp:projectSettlement:");
    const QString avCode = QStringLiteral("av:projectSettlement:");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true
                                  << true;
    QTest::newRow("factory, edit and export")
        << false << QStringList{erp + "edit", erp + "export"} << false << true << false << true;
    // Codes of the other domain open nothing, so all four expectations are false.
    QTest::newRow("factory, av rights")
        << false << QStringList{avCode + "add", avCode + "remove"} << false << false << false << false;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true << true;
    QTest::newRow("av, create and delete")
        << true << QStringList{avCode + "add", avCode + "remove"} << true << false << true << false;
}

void TestDesktopSettlementsShellFeature::listPageGetsWhatTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exports);
    SettlementShell s(av, permissions);
    s.openTab(listIdOf(av));
    auto *list = s.pageAt<DesktopProjectSettlementListPage>(listIdOf(av));
    QVERIFY(list);
    const DesktopProjectSettlementListPageInputs &inputs = list->inputs();
    DesktopSettlementsShellFeature *feature = s.feature();
    // The page shows the very controller that a completed submission reloads, not one of its own.
    QCOMPARE(inputs.controller, feature->settlementList());
    QCOMPARE(inputs.context, feature->settlementListContext());
    QVERIFY(inputs.approvalDetail);
    // The policies are compared by address, so this relies on av() and factory() returning the
    // same object on each call.
    QCOMPARE(inputs.readPolicy,
             av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory());
    // The exporter follows the domain and not the right: in the row "av, create and delete" it is
    // present while mayExport is false.
    QCOMPARE(inputs.exporter.has_value(), av);
    // Creating and editing are callables left empty without the right, whereas deleting and
    // exporting are plain flags.
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    QCOMPARE(inputs.mayExport, exports);
    if (av) {
        auto *projects = s.w.state()->feature<DesktopProjectsShellFeature>();
        // The av list must read through the repository that belongs to the projects feature's own
        // av projects.
        QVERIFY(feature->settlementList()->repository() ==
                avSettlementListRepository(*projects->avProjects()));
    }
    // Without the right the callable is empty, so it is called only in rows that expect it.
    if (edit) {
        DesktopProjectSettlementListRow row;
        row.settlementId = QStringLiteral("7405");
        QCOMPARE(s.activeAfter([&] { inputs.edit(row); }), QStringLiteral("project_settlement_edit:7405"));
    }
}

void TestDesktopSettlementsShellFeature::ratioPageGetsItsRights()
{
    // Only listing and adding are granted, so creating must be allowed while editing and deleting
    // are not.
    SettlementShell s(false, {QStringLiteral("erp:baseRatio:list"), QStringLiteral("erp:baseRatio:add")});
    s.openTab(ratioId);
    auto *page = s.pageAt<DesktopRatioPage>(ratioId);
    QVERIFY(page);
    const DesktopRatioPageInputs inputs = s.feature()->ratioPageInputs();
    QCOMPARE(inputs.controller, s.feature()->ratios());
    QCOMPARE(inputs.context, s.feature()->ratioContext());
    QVERIFY(inputs.access.canCreate());
    QVERIFY(!inputs.access.canEdit());
    QVERIFY(!inputs.access.canDelete());
}

APP_TEST_MAIN(TestDesktopSettlementsShellFeature)
#include "test_desktop_settlements_shell_feature.moc"
