/*
 * Checks the expenses area of a main screen in both domains: which forms open under which rights,
 * what each page is handed, and where a completed form leaves the user. Each test builds its own
 * shell, acts through the feature or a tab, lets the shell settle, and then reads the tab ids or
 * the page it finds there. A new application opens as a dialog, while edits and resubmissions live
 * in tabs. Since tabs are looked up by id, the id helpers have to match the ids the feature
 * builds.
 */
#include "features/desktop_features.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_controller.h"
#include "features/expenses/pages/desktop_expense_apply_page.h"
#include "features/expenses/pages/desktop_financial_reimbursement_page.h"
#include "features/expenses/pages/desktop_reimbursement_page.h"
#include "features/expenses/shell/desktop_expenses_shell_feature.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// The second menu entry, which the completion tests pass to openFormBehind along with the list.
const QString expenseOtherId = QStringLiteral("base_invoice_item");
const QString expenseResubmitId = QStringLiteral("expense_apply:resubmit:6603");

// Only the list's id differs by domain; the edit tab's id is the same in both.
QString expenseListIdOf(bool av)
{
    return av ? QStringLiteral("av_expense_apply") : QStringLiteral("expense_apply");
}

// The application's id ends the tab id, so 6609 gives "expense_apply_edit:6609" and two
// applications can never share a tab.
QString expenseEditIdOf(const QString &id = QStringLiteral("6602"))
{
    return QStringLiteral("expense_apply_edit:") + id;
}

// A shown main screen of the domain whose menu holds the expense entry and another page.
struct ExpenseShell : FeatureShell
{
    // Leaving the rights out grants everything through the wildcard, while an explicit empty list
    // grants nothing. Tests of a refusal therefore have to pass their own list.
    explicit ExpenseShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {expenseListIdOf(av), expenseOtherId})
    {}

    // Looked up in the shell's state on every call and not owned here, so the pointer must not
    // outlive the shell.
    DesktopExpensesShellFeature *feature() const { return w.state()->feature<DesktopExpensesShellFeature>(); }
    DesktopExpenseApplyPageOptions formOptions(const QString &tabId) const
    {
        // Asks for the options a page under this tab id would get, so a test can call their
        // callbacks directly and not through the form.
        return feature()->formPageOptions(pageRequest(DesktopDestination::expenseApply, tabId));
    }
};

} // namespace

// The expenses area in a main screen of either domain: the form's destination, openers, submit checks
// and completion.
class TestDesktopExpensesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row.
    // Both names have to change together, or the test loses its rows.
    void createOpensOneDialogUnderItsRight_data();
    void createOpensOneDialogUnderItsRight();
    void editOpensOneTabPerApplication_data();
    void editOpensOneTabPerApplication();
    void editNeedsTheEditRight();
    void editTabsOwnTheirDomainsController_data();
    void editTabsOwnTheirDomainsController();
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void resubmissionTabOpensTheForm();
    void completionClosesTheTabAndShowsTheWorkbench();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void completionReturnsToTheListAndReloadsIt();
    void theReviewHasItsPageInEachShell_data();
    void theReviewHasItsPageInEachShell();
};

void TestDesktopExpensesShellFeature::initTestCase()
{
    // Qt Test calls this slot once, ahead of the first test, so it comes before any shell is
    // built.
    registerDesktopFeatures();
}

void TestDesktopExpensesShellFeature::createOpensOneDialogUnderItsRight_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("opens");
    QTest::newRow("factory") << false << QStringList{QStringLiteral("*:*:*")} << true;
    QTest::newRow("av") << true << QStringList{QStringLiteral("*:*:*")} << true;
    // Holding the edit right alone must not open the form for a new application.
    QTest::newRow("factory without the create right")
        << false << QStringList{QStringLiteral("erp:reimbursement:edit")} << false;
    // Right codes belong to a domain: the "erp:" create right opens nothing in an av shell.
    QTest::newRow("av with the factory right only")
        << true << QStringList{QStringLiteral("erp:reimbursement:add")} << false;
}

void TestDesktopExpensesShellFeature::createOpensOneDialogUnderItsRight()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, opens);
    ExpenseShell s(av, permissions);
    DesktopExpensesShellFeature *feature = s.feature();
    QVERIFY(feature);
    // Only a factory shell keeps a controller for a new application's tab.
    QCOMPARE(feature->expenseApply() != nullptr, !av);
    // Both are handed over uncalled, so the shell's helper chooses when to open the dialog and
    // when to look for it.
    const auto open = [&] { feature->openExpenseApplyForm(s.page); };
    const auto isOpen = [feature] { return feature->isDialogOpen(); };
    if (opens) {
        s.verifyOneCreateDialog(open, isOpen);
        // The dialog's form is searched for below the shell's page, because a new application has
        // no tab to find it by.
        auto *form = s.page->findChild<DesktopExpenseApplyPage *>();
        QVERIFY(form);
        // Invoice fields are required in the factory domain only: av=false expects true, and
        // av=true expects false.
        QCOMPARE(form->controller()->invoiceFieldsRequired(), !av);
    } else {
        s.verifyNoCreateDialog(open, isOpen);
    }
}

void TestDesktopExpensesShellFeature::editOpensOneTabPerApplication_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopExpensesShellFeature::editOpensOneTabPerApplication()
{
    QFETCH(bool, av);
    ExpenseShell s(av);
    DesktopExpensesShellFeature *feature = s.feature();
    // The helper gets the opener together with the application's id and the tab id, title and
    // destination expected of it.
    s.verifyOneEditTab([feature](const QString &id) { feature->openExpenseApplyEdit(id); },
                       QStringLiteral("6602"), expenseEditIdOf(), QStringLiteral("编辑报销申请"),
                       DesktopDestination::expenseApply);
    QVERIFY(s.w.state()->globalTabIds().contains(expenseEditIdOf()));
}

void TestDesktopExpensesShellFeature::editNeedsTheEditRight()
{
    // The create right alone is held, so a tab here would mean that the opener checks the wrong
    // right.
    ExpenseShell s(false, {QStringLiteral("erp:reimbursement:add")});
    s.feature()->openExpenseApplyEdit(QStringLiteral("6602"));
    // Settling first gives a late tab its chance to appear; without it the empty list below could
    // pass too early.
    ShellPageWorld::settle();
    QVERIFY(s.w.tabIds().isEmpty());
}

void TestDesktopExpensesShellFeature::editTabsOwnTheirDomainsController_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopExpensesShellFeature::editTabsOwnTheirDomainsController()
{
    QFETCH(bool, av);
    ExpenseShell s(av);
    s.feature()->openExpenseApplyEdit(QStringLiteral("6602"));
    ShellPageWorld::settle();
    auto *form = s.pageAt<DesktopExpenseApplyPage>(expenseEditIdOf());
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopExpenseApplyPage::Mode::edit);
    // The tab's form has to own its controller, so that edits in one tab cannot change the state
    // of another. In an av shell expenseApply() is null, which leaves this line as the one that
    // proves ownership there.
    QVERIFY(form->ownsController());
    QVERIFY(form->controller() != s.feature()->expenseApply());
    QCOMPARE(form->controller()->invoiceFieldsRequired(), !av);
}

void TestDesktopExpensesShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("factory, edit right")
        << false << QStringList{QStringLiteral("erp:reimbursement:edit")} << true;
    QTest::newRow("factory, create right only")
        << false << QStringList{QStringLiteral("erp:reimbursement:add")} << false;
    QTest::newRow("av, av edit right")
        << true << QStringList{QStringLiteral("av:reimbursement:edit")} << true;
    // The same "erp:" edit right that allows submitting in the factory row is worth nothing in the
    // av domain.
    QTest::newRow("av, factory edit right")
        << true << QStringList{QStringLiteral("erp:reimbursement:edit")} << false;
}

void TestDesktopExpensesShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, allowed);
    ExpenseShell s(av, permissions);
    // The tab is opened through the state and not through openExpenseApplyEdit, which refuses
    // without the edit right. Only so do the rows without that right get a tab whose submit check
    // can be asked.
    s.w.state()->openEditTab(DesktopNavigationEntry(expenseEditIdOf(), QStringLiteral("编辑报销申请"),
                                                    DesktopDestination::expenseApply),
                             QStringLiteral("6602"));
    ShellPageWorld::settle();
    const DesktopExpenseApplyPageOptions options = s.formOptions(expenseEditIdOf());
    QCOMPARE(options.editBusinessId, std::optional<QString>(QStringLiteral("6602")));
    // The callback must be set before the next line calls it; its answer is what depends on the
    // right.
    QVERIFY(options.canSubmit);
    QCOMPARE(options.canSubmit(), allowed);
    // An edit tab is given the means to create a controller and no ready one, which is how its
    // form comes to own it.
    QVERIFY(options.createController);
    QVERIFY(!options.controller);
}

void TestDesktopExpensesShellFeature::resubmissionTabOpensTheForm()
{
    // No right at all is granted, yet the form must open: a resubmission does not hang on the
    // create or edit right.
    ExpenseShell s(false, {});
    const DesktopNavigationEntry entry(expenseResubmitId, QStringLiteral("修改报销申请"),
                                       DesktopDestination::expenseApply);
    const auto resubmission = s.openResubmission(entry);
    const DesktopExpenseApplyPageOptions options = s.formOptions(expenseResubmitId);
    // The resubmission the tab was opened with has to come back in the page's options.
    QVERIFY(options.resubmit == resubmission);
    QVERIFY(!options.controller);
    auto *form = s.pageAt<DesktopExpenseApplyPage>(expenseResubmitId);
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopExpenseApplyPage::Mode::resubmit);
    QVERIFY(form->ownsController());
    // Completion takes the tab's id, not the application's, and so closes a resubmission tab by
    // the same call as an edit tab.
    s.feature()->completeExpenseApplySubmission(expenseResubmitId);
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(expenseResubmitId));
}

void TestDesktopExpensesShellFeature::completionClosesTheTabAndShowsTheWorkbench()
{
    ExpenseShell s(false);
    DesktopExpensesShellFeature *feature = s.feature();
    // The expected tab is worked out before completion, while the form's tab is still there. The
    // first flag is what sets this setup apart from completionReturnsToTheListAndReloadsIt, which
    // passes true.
    const QString expectedActive =
        s.openFormBehind(expenseListIdOf(false), expenseOtherId, false, false,
                         [feature] { feature->openExpenseApplyEdit(QStringLiteral("6602")); });
    feature->completeExpenseApplySubmission(expenseEditIdOf());
    ShellPageWorld::settle();
    s.verifyCompleted(expenseEditIdOf(), expectedActive);
}

void TestDesktopExpensesShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportList");
    const QString erp = QStringLiteral("erp:reimbursement:");
    const QString avCode = QStringLiteral("av:reimbursement:");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true
                                  << true;
    // This row and the last one hold opposite halves of the rights: create and export here, edit
    // and delete there. A mix-up between any of one half and any of the other shows in both.
    QTest::newRow("factory, create and export")
        << false << QStringList{erp + "add", erp + "export"} << true << false << false << true;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true << true;
    QTest::newRow("av, edit and delete")
        << true << QStringList{avCode + "edit", avCode + "remove"} << false << true << true << false;
}

void TestDesktopExpensesShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exportList);
    ExpenseShell s(av, permissions);
    s.openTab(expenseListIdOf(av));
    auto *list = s.pageAt<DesktopReimbursementPage>(expenseListIdOf(av));
    QVERIFY(list);
    const DesktopReimbursementPageInputs &inputs = list->inputs();
    // The page works on the feature's own controller, not on a copy, so a reload the feature
    // starts reaches the open list.
    QCOMPARE(inputs.controller, s.feature()->reimbursements());
    QCOMPARE(inputs.context, s.feature()->reimbursementContext());
    QVERIFY(inputs.approvalDetail);
    // The policies are compared by address, so av() and factory() must each return the same object
    // on every call.
    QCOMPARE(inputs.readPolicy,
             av ? &DesktopProjectManagementReadPolicy::av() : &DesktopProjectManagementReadPolicy::factory());
    QCOMPARE(inputs.exporter.has_value(), av);
    // A missing right leaves the opener unset; it does not give one that refuses when called.
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    QCOMPARE(inputs.mayExport, exportList);
    // The opener may be called only where it is set. The id is the one field filled in, and 6609
    // has to lead to "expense_apply_edit:6609".
    if (edit) {
        DesktopReimbursementRow row;
        row.reimbursementId = QStringLiteral("6609");
        QCOMPARE(s.activeAfter([&] { inputs.edit(row); }), expenseEditIdOf(QStringLiteral("6609")));
    }
}

void TestDesktopExpensesShellFeature::completionReturnsToTheListAndReloadsIt()
{
    ExpenseShell s(false);
    DesktopExpensesShellFeature *feature = s.feature();
    const QString expectedActive =
        s.openFormBehind(expenseListIdOf(false), expenseOtherId, true, false,
                         [feature] { feature->openExpenseApplyEdit(QStringLiteral("6602")); });
    // Completion runs inside listReloads, because a watch begun after it would miss the reload.
    QVERIFY(FeatureShell::listReloads(feature->reimbursements(),
                                      [&] { feature->completeExpenseApplySubmission(expenseEditIdOf()); }));
    ShellPageWorld::settle();
    s.verifyCompleted(expenseEditIdOf(), expectedActive);
}

void TestDesktopExpensesShellFeature::theReviewHasItsPageInEachShell_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportList");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true;
    // Export without delete shows that the two flags follow separate rights.
    QTest::newRow("factory, export") << false << QStringList{QStringLiteral("erp:reimbursement:export")}
                                     << false << true;
    QTest::newRow("av, over the adapter") << true << QStringList{QStringLiteral("*:*:*")} << true << true;
}

void TestDesktopExpensesShellFeature::theReviewHasItsPageInEachShell()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    const QString code =
        av ? QStringLiteral("av_reimbursement_details") : QStringLiteral("reimbursement_details");
    // The plain shell is used because ExpenseShell fixes its menu to the list and one other page,
    // and the review needs its own entry.
    FeatureShell s(av, permissions, {code});
    auto *feature = s.w.state()->feature<DesktopExpensesShellFeature>();
    QVERIFY(feature);
    QVERIFY(feature->financialReimbursement());
    QCOMPARE(feature->avFinancialDetails() != nullptr, av);
    QVERIFY(!DesktopDestinationPages::isUnpadded(DesktopDestination::reimbursementDetails));
    s.openTab(code);
    auto *page = s.pageAt<DesktopFinancialReimbursementPage>(code);
    QVERIFY(page);
    const DesktopFinancialReimbursementPageInputs &inputs = page->inputs();
    QCOMPARE(inputs.controller, feature->financialReimbursement());
    QCOMPARE(inputs.context, feature->financialReimbursementContext());
    // QTEST compares with the named column of the current row, so the name and the value's type
    // must match that column.
    QTEST(inputs.mayDeleteDetail, "remove");
    // Deleting stays off even under the wildcard right; the page offers only the removal of a
    // detail.
    QVERIFY(!inputs.mayDelete);
    QTEST(inputs.mayExport, "exportList");
    // The av shell pays through the adapter, a repository of its own for every page build.
    QCOMPARE(inputs.paymentRepository != nullptr, av);
    if (av) {
        QVERIFY(feature->avFinancialPaymentRepository(DesktopFinancialBatchPaymentType::reimbursement) !=
                feature->avFinancialPaymentRepository(DesktopFinancialBatchPaymentType::reimbursement));
    }
}

// The class is declared in this source file, so its moc output has to be included after it, where
// the full declaration is known.
APP_TEST_MAIN(TestDesktopExpensesShellFeature)
#include "test_desktop_expenses_shell_feature.moc"
