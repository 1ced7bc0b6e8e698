/*
 * Builds a desktop main screen for the factory or the av domain, drives its invoice application
 * feature and checks which tabs, dialogs, page inputs and submit checks come out. Each test makes
 * its own InvoiceShell with a set of rights, acts through the feature or the workspace state, lets
 * pending work run with ShellPageWorld::settle() and then looks pages up by tab id. Tab ids are
 * the shared key: the same id names a tab when it is opened, when its form options are requested
 * and when its submission is completed. The features have to be registered before the first shell
 * is built, which initTestCase does.
 */
#include "features/desktop_features.h"
#include "features/invoices/av_desktop_invoice_apply_controller.h"
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/pages/desktop_invoice_apply_list_page.h"
#include "features/invoices/pages/desktop_invoice_apply_page.h"
#include "features/invoices/shell/desktop_invoices_shell_feature.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "features/invoices/av_invoice_apply_list_repository.h"
#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A new factory application has this single fixed id, so opening the form again leads back to the
// same tab, while edit and resubmission tabs carry an id after a colon. otherId stands for a menu
// page unrelated to the form; it is what the menu still grants once the list's entry is taken
// away.
const QString formId = QStringLiteral("invoice_apply_form");
const QString resubmitId = QStringLiteral("invoice_apply:resubmit:88");
const QString otherId = QStringLiteral("base_invoice_item");

// The list tab differs by domain, unlike the edit tab, so a test that runs for both has to ask
// here rather than use a constant.
QString listIdOf(bool av)
{
    return av ? QStringLiteral("av_invoice_apply") : QStringLiteral("invoice_apply");
}

// The edit tab carries no domain prefix in either domain.
QString editIdOf(const QString &invoiceApplyId = QStringLiteral("6901"))
{
    // The id is appended unchanged: 6909 gives invoice_apply_edit:6909. The default 6901 matches
    // the application that the tests open for editing, so editIdOf() without an argument names
    // that tab.
    return QStringLiteral("invoice_apply_edit:") + invoiceApplyId;
}

// A shown main screen of the domain whose menu holds the invoice application list and another page.
struct InvoiceShell : FeatureShell
{
    // The default right is the wildcard, so a test names rights only when they are what it checks.
    // An empty list is a valid argument too and means a user without a single right, as in the
    // resubmission test.
    explicit InvoiceShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {listIdOf(av), otherId})
    {}

    // Looked up in the shell's state on each call. The tests hold it as a plain pointer and do not
    // delete it, and must not use it after the shell has gone.
    DesktopInvoicesShellFeature *feature() const { return w.state()->feature<DesktopInvoicesShellFeature>(); }
    QString listId() const { return listIdOf(av); }
    // Asks the feature for the options as a form tab with this id would, without going through the
    // page. Each call builds them anew, so a test can keep one result, change the state and
    // compare it with a later result.
    DesktopInvoiceApplyPageOptions formOptions(const QString &tabId) const
    {
        return feature()->formPageOptions(pageRequest(DesktopDestination::invoiceApply, tabId));
    }
    // Tells whether the shell's own list controller reloaded while the step ran. The step has to
    // contain the action itself, because a reload from before it is not what is asked about.
    bool reloadsList(const std::function<void()> &step)
    {
        return listReloads(feature()->invoiceApplyList(), step);
    }
};

} // namespace

// The invoice application area in a main screen of either domain: its form destination, openers,
// submit checks and completion.
class TestDesktopInvoicesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listReadsThroughTheDomainsRoutes_data();
    void listReadsThroughTheDomainsRoutes();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void approvalsAreVisibleWithATaskList_data();
    void approvalsAreVisibleWithATaskList();
    void formTabsGetTheirControllers_data();
    void formTabsGetTheirControllers();
    void factoryCreateOpensTheGlobalFormTab();
    void avCreateOpensOneDialogAndNeedsTheRight();
    void editOpensOneTabPerApplication_data();
    void editOpensOneTabPerApplication();
    void editNeedsTheEditRight();
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void resubmissionTabRefusesAReplacedResubmission();
    void completionClosesTheFormTabAndReturnsToTheList_data();
    void completionClosesTheFormTabAndReturnsToTheList();
    void completionOfAResubmissionFinishesIt();
};

void TestDesktopInvoicesShellFeature::initTestCase()
{
    // QtTest runs this slot once ahead of the test functions, so the registration is in place when
    // the first shell looks up its features.
    registerDesktopFeatures();
}

void TestDesktopInvoicesShellFeature::listReadsThroughTheDomainsRoutes_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopInvoicesShellFeature::listReadsThroughTheDomainsRoutes()
{
    QFETCH(bool, av);
    InvoiceShell s(av);
    DesktopInvoicesShellFeature *feature = s.feature();
    // QVERIFY leaves the test on failure, so a feature that was not registered is reported here
    // and not dereferenced below.
    QVERIFY(feature);
    // The av repositories belong to the projects feature, not to the invoices one. In a factory
    // shell avProjects() is null, which is why the av branch alone dereferences it.
    auto *projects = s.w.state()->feature<DesktopProjectsShellFeature>();
    if (av) {
        QVERIFY(feature->invoiceApplyList()->repository() ==
                avInvoiceApplyListRepository(*projects->avProjects()));
        // An av shell makes its new applications in a dialog with a controller of its own.
        QVERIFY(!feature->invoiceApply());
    } else {
        QVERIFY(!projects->avProjects());
        QVERIFY(feature->invoiceApply());
    }
}

// Rights count only with the prefix of the shell's own domain. In the row "factory, av rights" the
// user holds av add and av remove, yet create and remove are both expected false; "av, factory
// rights" checks the same the other way round.
void TestDesktopInvoicesShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportList");
    const QString erp = QStringLiteral("erp:invoiceApply:");
    const QString avCode = QStringLiteral("av:invoiceApply:");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true
                                  << true;
    // The erp list right is in each factory row that lacks the wildcard, since the page has to
    // open before its inputs can be checked. The av rows need no such right here.
    QTest::newRow("factory, create and export")
        << false << QStringList{erp + "list", erp + "add", erp + "export"} << true << false << false << true;
    QTest::newRow("factory, av rights")
        << false << QStringList{erp + "list", avCode + "add", avCode + "remove"} << false << false << false
        << false;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true << true;
    QTest::newRow("av, edit and delete")
        << true << QStringList{avCode + "edit", avCode + "remove"} << false << true << true << false;
    QTest::newRow("av, factory rights")
        << true << QStringList{erp + "add", erp + "remove"} << false << false << false << false;
}

void TestDesktopInvoicesShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exportList);
    InvoiceShell s(av, permissions);
    // The inputs are read from the page that the shell really built, so the tab has to be open
    // before pageAt() can find it. The null check guards the reference taken from the page next.
    s.openTab(s.listId());
    auto *list = s.pageAt<DesktopInvoiceApplyListPage>(s.listId());
    QVERIFY(list);

    const DesktopInvoiceApplyListPageInputs &inputs = list->inputs();
    DesktopInvoicesShellFeature *feature = s.feature();
    QCOMPARE(inputs.controller, feature->invoiceApplyList());
    QCOMPARE(inputs.context, feature->invoiceApplyListContext());
    QVERIFY(inputs.approvalDetail);
    QVERIFY(inputs.buildApprovalDetail);
    QCOMPARE(inputs.readPolicy,
             av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory());
    // The av list exports through the av adapter; the factory one over its own routes.
    QCOMPARE(inputs.exporter.has_value(), av);
    // Create and edit are handed over as callables and a missing right leaves them unset, hence
    // the conversion to bool. Deleting and exporting are plain flags, so those compare directly.
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    QCOMPARE(inputs.mayExport, exportList);

    // An unset opener must not be called, so this runs only for rows with the edit right. The row
    // holds nothing but its id, which shows that the id alone decides the tab: 6909 has to
    // activate invoice_apply_edit:6909.
    if (edit) {
        DesktopInvoiceApplyListRow row;
        row.invoiceApplyId = QStringLiteral("6909");
        QCOMPARE(s.activeAfter([&] { inputs.edit(row); }), editIdOf(QStringLiteral("6909")));
    }
}

// The list right is in both rows, so the workflow right is the single difference and alone
// accounts for the approvals becoming visible.
void TestDesktopInvoicesShellFeature::approvalsAreVisibleWithATaskList_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("visible");
    const QString list = QStringLiteral("erp:invoiceApply:list");
    QTest::newRow("no task list") << QStringList{list} << false;
    // The waiting and the initiated tasks stand in the menu by this right.
    QTest::newRow("task lists") << QStringList{list, QStringLiteral("workflow:instance:currentList")} << true;
}

void TestDesktopInvoicesShellFeature::approvalsAreVisibleWithATaskList()
{
    QFETCH(QStringList, permissions);
    QFETCH(bool, visible);
    InvoiceShell s(false, permissions);
    // The inputs are asked of the feature directly with the shell's page; no list tab is opened
    // for this check.
    QCOMPARE(s.feature()->listPageInputs(s.page).approvalsVisible, visible);
}

// There is no row for a new av application, because that one opens in a dialog and so has no tab
// whose page could be looked up.
void TestDesktopInvoicesShellFeature::formTabsGetTheirControllers_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("editing");
    QTest::newRow("factory new") << false << false;
    QTest::newRow("factory edit") << false << true;
    QTest::newRow("av edit") << true << true;
}

void TestDesktopInvoicesShellFeature::formTabsGetTheirControllers()
{
    QFETCH(bool, av);
    QFETCH(bool, editing);
    InvoiceShell s(av);
    DesktopInvoicesShellFeature *feature = s.feature();
    if (editing) {
        feature->openInvoiceApplyEdit(QStringLiteral("6901"));
    } else {
        feature->openInvoiceApplyForm(s.page);
    }
    // The tab's page is looked up only after pending work has run; asking pageAt() earlier could
    // miss a page that is still being made.
    ShellPageWorld::settle();
    const QString tabId = editing ? editIdOf() : formId;
    auto *form = s.pageAt<DesktopInvoiceApplyPage>(tabId);
    QVERIFY(form);
    QCOMPARE(form->mode(),
             editing ? DesktopInvoiceApplyPage::Mode::edit : DesktopInvoiceApplyPage::Mode::create);
    // Only a new factory application shares the shell's controller: one tab's save never blocks another.
    QCOMPARE(form->ownsController(), editing);
    if (!editing) {
        QCOMPARE(form->controller(), feature->invoiceApply());
    }
    // qobject_cast gives null for a controller of another class, so one comparison covers both
    // directions: the av edit tab must have the av controller and the factory tabs must not.
    QCOMPARE(qobject_cast<AvDesktopInvoiceApplyController *>(form->controller()) != nullptr, av);
}

void TestDesktopInvoicesShellFeature::factoryCreateOpensTheGlobalFormTab()
{
    InvoiceShell s(false);
    // Two calls in a row without settling in between: the second must land on the tab of the
    // first, so exactly one id is expected below.
    s.feature()->openInvoiceApplyForm(s.page);
    s.feature()->openInvoiceApplyForm(s.page);
    ShellPageWorld::settle();

    QCOMPARE(s.w.tabIds(), QStringList{formId});
    const std::optional<DesktopNavigationEntry> active = s.w.state()->workspace()->activeEntry();
    QVERIFY(active);
    QCOMPARE(active->title(), QStringLiteral("新建发票申请"));
    QCOMPARE(active->destination(), DesktopDestination::invoiceApply);
    QVERIFY(!s.feature()->isAvDialogOpen());
    QCOMPARE(openDialogs(s.page), 0);

    // Opened without the catalog check, the tab outlives the list's menu entry.
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({otherId}));
    ShellPageWorld::settle();
    QVERIFY(s.w.tabIds().contains(formId));
}

void TestDesktopInvoicesShellFeature::avCreateOpensOneDialogAndNeedsTheRight()
{
    {
        // The inner block destroys the first shell together with its dialog before the shell
        // without the right is built, so the dialog check that follows starts from a clean state.
        InvoiceShell s(true);
        DesktopInvoicesShellFeature *feature = s.feature();
        s.verifyOneCreateDialog([&] { feature->openInvoiceApplyForm(s.page); },
                                [feature] { return feature->isAvDialogOpen(); });
    }

    // The edit right alone must not open a new application: creating needs av:invoiceApply:add.
    InvoiceShell denied(true, {QStringLiteral("av:invoiceApply:edit")});
    DesktopInvoicesShellFeature *feature = denied.feature();
    denied.verifyNoCreateDialog([&] { feature->openInvoiceApplyForm(denied.page); },
                                [feature] { return feature->isAvDialogOpen(); });
}

void TestDesktopInvoicesShellFeature::editOpensOneTabPerApplication_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopInvoicesShellFeature::editOpensOneTabPerApplication()
{
    QFETCH(bool, av);
    InvoiceShell s(av);
    DesktopInvoicesShellFeature *feature = s.feature();
    // The helper gets the opener together with the id, the tab id, the title and the destination
    // it must lead to, so that both domains are held to the same values although their list ids
    // differ.
    s.verifyOneEditTab([feature](const QString &id) { feature->openInvoiceApplyEdit(id); },
                       QStringLiteral("6901"), editIdOf(), QStringLiteral("编辑发票申请"),
                       DesktopDestination::invoiceApply);
    QVERIFY(s.w.state()->globalTabIds().contains(editIdOf()));

    // Another application must get a tab of its own beside the first. The comparison is of the
    // ordered list, so 6901 has to stay in front of 6902.
    feature->openInvoiceApplyEdit(QStringLiteral("6902"));
    ShellPageWorld::settle();
    QCOMPARE(s.w.tabIds(), (QStringList{editIdOf(), editIdOf(QStringLiteral("6902"))}));
}

// The refusal comes at opening: with the add right alone no tab appears at all, rather than a form
// whose submission would be turned down later.
void TestDesktopInvoicesShellFeature::editNeedsTheEditRight()
{
    InvoiceShell s(false, {QStringLiteral("erp:invoiceApply:add")});
    s.feature()->openInvoiceApplyEdit(QStringLiteral("6901"));
    ShellPageWorld::settle();
    QVERIFY(s.w.tabIds().isEmpty());
}

// A new application is checked against the add right and an edit tab against the edit right, each
// with the domain's own prefix. The rows therefore pair each kind of tab with the wrong right as
// well: a factory edit tab with erp add is expected to refuse.
void TestDesktopInvoicesShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    const QString erp = QStringLiteral("erp:invoiceApply:");
    const QString avCode = QStringLiteral("av:invoiceApply:");
    // The factory feature is entered by its list right.
    const QString list = erp + "list";
    QTest::newRow("factory new, create right") << false << false << QStringList{list, erp + "add"} << true;
    QTest::newRow("factory new, edit right only")
        << false << false << QStringList{list, erp + "edit"} << false;
    QTest::newRow("factory edit, edit right") << false << true << QStringList{list, erp + "edit"} << true;
    QTest::newRow("factory edit, create right only")
        << false << true << QStringList{list, erp + "add"} << false;
    QTest::newRow("factory new, av create right")
        << false << false << QStringList{list, avCode + "add"} << false;
    QTest::newRow("av edit, av edit right") << true << true << QStringList{avCode + "edit"} << true;
    QTest::newRow("av edit, factory edit right") << true << true << QStringList{erp + "edit"} << false;
}

void TestDesktopInvoicesShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(bool, av);
    QFETCH(bool, editing);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    InvoiceShell s(av, permissions);
    QString tabId = formId;
    if (editing) {
        // The tab is opened as the shell would, whatever the rights say now.
        tabId = editIdOf();
        // Going through the state skips the right check in openInvoiceApplyEdit(), which would
        // open nothing in the rows without the edit right. That leaves canSubmit() as the check
        // under test.
        s.w.state()->openEditTab(
            DesktopNavigationEntry(tabId, QStringLiteral("编辑发票申请"), DesktopDestination::invoiceApply),
            QStringLiteral("6901"));
    } else {
        s.w.state()->openNavigationEntry(
            DesktopNavigationEntry(tabId, QStringLiteral("新建发票申请"), DesktopDestination::invoiceApply),
            false);
    }
    ShellPageWorld::settle();

    const DesktopInvoiceApplyPageOptions options = s.formOptions(tabId);
    QCOMPARE(options.editBusinessId.has_value(), editing);
    QVERIFY(!options.resubmit);
    // The callable is verified to be set before it is called on the next line.
    QVERIFY(options.canSubmit);
    QCOMPARE(options.canSubmit(), allowed);
    QCOMPARE(bool(options.createController), av);
    // Only a new factory application is given the shell's ready controller. An av tab receives a
    // way to create one instead, and a factory edit tab receives neither, in which case the page
    // has a controller of its own.
    QCOMPARE(options.controller != nullptr, !av && !editing);
    QVERIFY(options.onSubmitted);
}

void TestDesktopInvoicesShellFeature::resubmissionTabRefusesAReplacedResubmission()
{
    // The user has no rights at all, so the positive submit check below shows that a resubmission
    // does not depend on the add or edit right.
    InvoiceShell s(false, {});
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改发票申请"),
                                       DesktopDestination::invoiceApply);
    const auto first = s.openResubmission(entry);
    // These options are kept on purpose. Their submit check belongs to the first resubmission and
    // is called again after that one has been replaced.
    const DesktopInvoiceApplyPageOptions before = s.formOptions(resubmitId);
    QVERIFY(before.resubmit == first);
    // A resubmission gets a controller of its own.
    QVERIFY(!before.controller);
    QVERIFY(before.canSubmit());
    auto *form = s.pageAt<DesktopInvoiceApplyPage>(resubmitId);
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopInvoiceApplyPage::Mode::resubmit);
    QVERIFY(form->ownsController());

    // Opening the same entry again replaces the resubmission but keeps the tab. The check captured
    // earlier must now refuse, so an outdated form cannot submit, while freshly requested options
    // for the same tab id accept.
    s.openResubmission(entry);
    QCOMPARE(s.w.tabIds(), QStringList{resubmitId});
    QVERIFY(!before.canSubmit());
    QVERIFY(s.formOptions(resubmitId).canSubmit());
}

// The reload depends on the list tab being open and not on which tab is active: the row that
// switches away during the save still expects one, the row without a list does not.
void TestDesktopInvoicesShellFeature::completionClosesTheFormTabAndReturnsToTheList_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("switchedAway");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("factory, list open") << false << true << false << true;
    QTest::newRow("factory, no list: workbench") << false << false << false << false;
    QTest::newRow("factory, switched during the save") << false << true << true << true;
    QTest::newRow("av, list open") << true << true << false << true;
}

void TestDesktopInvoicesShellFeature::completionClosesTheFormTabAndReturnsToTheList()
{
    QFETCH(bool, av);
    QFETCH(bool, listOpen);
    QFETCH(bool, switchedAway);
    QFETCH(bool, reloads);
    InvoiceShell s(av);
    DesktopInvoicesShellFeature *feature = s.feature();
    // Prepares the tabs around the form and returns the id that should be active after completion,
    // which depends on whether the list is open and whether the user has switched away.
    const QString expectedActive = s.openFormBehind(s.listId(), otherId, listOpen, switchedAway, [feature] {
        feature->openInvoiceApplyEdit(QStringLiteral("6901"));
    });

    // Completion runs inside the measured step, so that a reload caused by opening the tabs above
    // is not mistaken for its result.
    QCOMPARE(s.reloadsList([&] { feature->completeInvoiceApplySubmission(editIdOf()); }), reloads);
    ShellPageWorld::settle();

    s.verifyCompleted(editIdOf(), expectedActive);
}

void TestDesktopInvoicesShellFeature::completionOfAResubmissionFinishesIt()
{
    InvoiceShell s(false);
    s.openTab(s.listId());
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改发票申请"),
                                       DesktopDestination::invoiceApply);
    s.openResubmission(entry);

    // The same call that completes an edit tab also serves a resubmission; the tab id is all that
    // tells them apart.
    s.feature()->completeInvoiceApplySubmission(resubmitId);
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(resubmitId));
    // Closing the tab is not enough: the resubmission stored under its id must be gone too, or it
    // would remain in the state without a tab.
    QVERIFY(!s.w.state()->resubmission(resubmitId));
}

// The Q_OBJECT class is defined in a source file and not in a header, so the moc output has to be
// included here, after the class, for its meta-object code to be built.
APP_TEST_MAIN(TestDesktopInvoicesShellFeature)
#include "test_desktop_invoices_shell_feature.moc"
