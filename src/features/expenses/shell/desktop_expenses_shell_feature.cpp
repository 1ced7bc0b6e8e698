/*
 * Builds the controllers and repositories behind the expenses pages of one shell and gives each
 * page its inputs when it asks for them. The constructor chooses between the av adapters and the
 * factory operations once and keeps the results as members; the input methods then ask for the
 * rights anew and return early, with partly filled inputs, when these are refused. Form
 * controllers are made by createController(), which the dialog, the edit tabs and the
 * resubmissions share. A finished form ends at the reimbursement list: the dialog through its
 * reload callback, a tab through completeExpenseApplySubmission().
 */
#include "features/expenses/shell/desktop_expenses_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/profile/user_controller.h"
#include "core/session/session_registry.h"
#include "core/tenant/capability_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_av_counterparts.h"
#include "features/desktop_feature_ranks.h"
#include "features/expenses/av_expenditure_repositories.h"
#include "features/expenses/av_expense_apply_repository.h"
#include "features/expenses/desktop_expenditure_controller.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_controller.h"
#include "features/expenses/expense_apply_controller.h"
#include "features/expenses/expense_apply_repository.h"
#include "features/expenses/pages/desktop_expenditure_page.h"
#include "features/expenses/pages/desktop_expense_apply_page.h"
#include "features/expenses/pages/desktop_financial_reimbursement_page.h"
#include "features/expenses/pages/desktop_reimbursement_page.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/shell/desktop_payables_shell_feature.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

DesktopExpensesShellFeature::DesktopExpensesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, expenseApplyCode)
{
    // A null adapter leaves the repository empty, and that emptiness, not isAv(), selects the
    // factory branch further down. An av shell therefore needs its adapter here, or the factory
    // review would replace the av one.
    AvProjectManagementRepositories *avProjects = DesktopProjectsShellFeature::avProjectsOf(state);
    std::shared_ptr<DesktopReimbursementRepository> repository =
        avProjects ? avReimbursementRepository(*avProjects) : nullptr;
    if (state.isAv()) {
        // One finance detail adapter per av shell: the review here, the wage and performance details
        // of the finance reports read through it too.
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // The checks are filled by position: delete, export, pay, then read. The first three come
        // from the same call, so the order is what ties each right to its use.
        m_avFinancialDetails = std::make_shared<AvFinancialDetailRepositories>(
            AvFinancialDetailChecks{callbacks.codeActionCheck(DesktopFeatureAction::delete_),
                                    callbacks.codeActionCheck(DesktopFeatureAction::export_),
                                    callbacks.codeActionCheck(DesktopFeatureAction::pay),
                                    callbacks.codeReadCheck()},
            state.scope(), SessionRegistryHolder::instance(), &state.client());
        const QString code = AvFinancialDetailCodes::reimbursement;
        // Two repositories of one type, told apart by position: the first is built on the
        // operations asked for with the extra true, the second on the plain ones. The factory
        // branch passes null as the first, so the controller has to manage with the second alone.
        m_financialReimbursement = held(new DesktopFinancialReimbursementController(
            std::make_shared<const DesktopFinancialReimbursementRepository>(
                DesktopFinancialReimbursementApi(m_avFinancialDetails->operationsFor(code, true))),
            std::make_shared<const DesktopFinancialReimbursementRepository>(
                DesktopFinancialReimbursementApi(m_avFinancialDetails->operationsFor(code))),
            {}, this));
        // The review, the list and the board each get a context of their own, which is later
        // handed to the rights check together with their controller.
        m_financialReimbursementContext = heldContext();
    }
    if (!repository) {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<DesktopReimbursementRepository>(
            DesktopReimbursementListApi(ApiOperations::of(state.client(), state.scope())), &state.client());
        // Only a new factory application's tab shares a controller; edits, resubmissions, dialogs and
        // av forms each get their own.
        m_expenseApply = held(createFactoryController());
        // createFactoryController() sets no parent, because its other callers pass the controller
        // on to a dialog or a tab. The shared one is parented here, so it is deleted together with
        // the feature.
        m_expenseApply->setParent(this);
        // The review's reads, deletes and export go through the shell's client and scope as well.
        auto review = std::make_shared<const DesktopFinancialReimbursementRepository>(
            DesktopFinancialReimbursementApi(ApiOperations::of(state.client(), state.scope())));
        // Null stands where the av branch passes its first repository; the factory shell has a
        // single one for the review.
        m_financialReimbursement =
            held(new DesktopFinancialReimbursementController(nullptr, std::move(review), {}, this));
        m_financialReimbursementContext = heldContext();
    }
    // The clock is passed as a function, so the controller can read the time when it needs it and
    // is not tied to the moment the shell was built.
    m_reimbursements =
        held(new DesktopReimbursementController(repository, &QDateTime::currentDateTime, this));
    m_reimbursementContext = heldContext();
    if (state.isAv()) {
        // The board reads nothing of the receivables.
        m_avFinance = DesktopPayablesShellFeature::avFinanceOf(state, false);
        // The plain repository and its export twin come from one adapter, which is also kept as a
        // member because expenditurePageInputs() takes the invoices from it.
        const AvExpenditureRepositories av = AvExpenditureRepositories::over(m_avFinance);
        m_expenditure = av.expenditure;
        m_expenditureExport = av.expenditureExport;
    } else {
        // Built on the raw GET operation alone. m_expenditureExport stays null in this branch, and
        // the board's controller receives that null as its first argument.
        m_expenditure = std::make_shared<DesktopExpenditureRepository>(
            DesktopExpenditureApi(ApiOperations::of(state.client(), state.scope()).rawGet));
    }
    m_expenditureBoard = held(new DesktopExpenditureController(m_expenditureExport, m_expenditure, this));
    m_expenditureContext = heldContext();
}

// The member pointers tie each destination to the method that supplies its page, so a page gets
// its inputs from the feature of its own shell. A new page needs both its registration here and
// such a method.
void DesktopExpensesShellFeature::registerModule()
{
    using Feature = DesktopExpensesShellFeature;
    registerDesktopFeatureModule<Feature>(QStringLiteral("expenses"), DesktopFeatureRanks::expenses);
    registerDesktopListPage<Feature, DesktopReimbursementPage, &Feature::listPageInputs>(
        DesktopDestination::reimbursementManagement, DesktopAvCounterparts::projectManagement());
    registerDesktopFormPage<Feature, DesktopExpenseApplyPage, &Feature::formPageOptions>(
        DesktopDestination::expenseApply);
    registerDesktopListPage<Feature, DesktopFinancialReimbursementPage, &Feature::reviewPageInputs>(
        DesktopDestination::reimbursementDetails, {}, true);
    registerDesktopListPage<Feature, DesktopExpenditurePage, &Feature::expenditurePageInputs>(
        DesktopDestination::expenditureDashboard, {avExpenditureCode}, true);
}

std::shared_ptr<const DesktopFinancialBatchPaymentRepository>
DesktopExpensesShellFeature::avFinancialPaymentRepository(DesktopFinancialBatchPaymentType type) const
{
    // The constructor makes this adapter in an av shell and nowhere else, so its presence stands
    // for the domain. Null is an ordinary answer that reviewPageInputs() passes on to the page.
    if (!m_avFinancialDetails) {
        return nullptr;
    }
    // Made anew for every page build, over the adapter's payment routes.
    return std::make_shared<const DesktopFinancialBatchPaymentRepository>(
        type, DesktopFinancialBatchPaymentApi(type, m_avFinancialDetails->paymentPostFunction(),
                                              m_avFinancialDetails->paymentDownloadFunction()));
}

DesktopExpenditurePageInputs DesktopExpensesShellFeature::expenditurePageInputs() const
{
    DesktopExpenditurePageInputs inputs;
    // Refused rights end the method with neither policy nor invoices set here, so the page must
    // cope with default values for both.
    if (!fillListRights(inputs, m_expenditureBoard, m_expenditureContext, expenditureCode)) {
        return inputs;
    }
    // Only the codes of this shell's own scope count; another scope's snapshot offers nothing.
    if (const CapabilitySnapshot *ready = readyCapabilitiesFor(shell()->scope())) {
        // One reference serves both calls below, since begin() and end() have to come from the
        // same list. When no snapshot is ready the policy keeps its default.
        const QStringList &codes = ready->codes().values();
        inputs.policy = DesktopExpenditurePolicy(QSet<QString>(codes.begin(), codes.end()));
    }
    // The finance adapter exists in an av shell only; a factory shell reads the invoices through
    // its own client and scope.
    inputs.invoices =
        m_avFinance
            ? m_avFinance->expenditureInvoices()
            : DesktopPayableInvoiceRepository::over(ApiOperations::of(shell()->client(), shell()->scope()));
    return inputs;
}

DesktopExpenseApplyController *DesktopExpensesShellFeature::createFactoryController() const
{
    DesktopShellState &state = *shell();
    // Bound to the shell's scope: a reply for an earlier sign-in is refused.
    auto repository = std::make_shared<ExpenseApplyRepository>(state.client(), state.scope());
    // Neither inner controller is kept here, so the returned object is the one way to reach them.
    return new DesktopExpenseApplyController(new ExpenseApplyController(std::move(repository)), true, {},
                                             new UserController(&state.client()));
}

DesktopExpenseApplyController *DesktopExpensesShellFeature::createController(std::function<bool()> check,
                                                                             bool editing) const
{
    // Reached from callbacks that can run late, such as a tab asking for its controller while the
    // shell is closing; they have to expect null.
    if (!shell() || isDisposed()) {
        return nullptr;
    }
    // A factory shell ignores both arguments, which is why the factory tabs can pass an empty
    // check.
    if (!shell()->isAv()) {
        return createFactoryController();
    }
    // The check and the editing flag go into the transport. The repository and the uploader share
    // that one transport, so a form's attachments are sent under the same check as the form
    // itself.
    const std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    auto *delegate = new ExpenseApplyController(std::make_shared<AvExpenseApplyRepository>(transport));
    return new DesktopExpenseApplyController(delegate, false, avFormUploader(transport),
                                             new UserController(&shell()->client()));
}

DesktopReimbursementPageInputs DesktopExpensesShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopExpensesShellFeature;
    DesktopReimbursementPageInputs inputs;
    // Set before the rights are asked, because the early return would otherwise hand back inputs
    // without this policy. The policy of the shell's real domain replaces it below, where shell()
    // is dereferenced only after the fill has succeeded.
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
    // Both actions receive the feature as an argument and capture nothing, so they hold no pointer
    // of their own that could outlive it. The edit action leaves its widget unused because it
    // opens a tab, not a dialog over that widget.
    if (!fillListInputs<Self>(
            inputs, m_reimbursements, m_reimbursementContext, anchor,
            [](Self &self, QWidget *over) { self.openExpenseApplyForm(over); },
            [](Self &self, const DesktopReimbursementRow &row, QWidget *) {
                self.openExpenseApplyEdit(row.reimbursementId);
            })) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::of(state.isAv());
    DesktopApprovalsShellFeature::fillListInputs(inputs, state, anchor);
    inputs.approvalsVisible = DesktopApprovalsShellFeature::tasksVisible(state);
    // A factory shell keeps the default exporter. The repository is asked for again because the
    // constructor passed its own to the list controller and kept no member for it.
    if (AvProjectManagementRepositories *av = DesktopProjectsShellFeature::avProjectsOf(state)) {
        inputs.exporter = DesktopReimbursementExport(avReimbursementRepository(*av));
    }
    return inputs;
}

DesktopFinancialReimbursementPageInputs DesktopExpensesShellFeature::reviewPageInputs() const
{
    DesktopFinancialReimbursementPageInputs inputs;
    // The controller is tested first, so the rights are not asked for a review that does not
    // exist.
    if (!m_financialReimbursement ||
        !fillListRights(inputs, m_financialReimbursement, m_financialReimbursementContext, reviewCode)) {
        return inputs;
    }
    inputs.mayDeleteDetail = access(reviewCode).allows(DesktopFeatureAction::delete_);
    // None in a factory shell: the dialog then uses the factory routes.
    inputs.paymentRepository = avFinancialPaymentRepository(DesktopFinancialBatchPaymentType::reimbursement);
    return inputs;
}

DesktopExpenseApplyPageOptions
DesktopExpensesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    using Self = DesktopExpensesShellFeature;
    DesktopExpenseApplyPageOptions options;
    // The callback gets the tab's id when the form is done, so the tab that is completed is the
    // one this request was for, whichever tab is in front by then. On false no controller is
    // bound.
    if (!bindFormTab<Self>(options, request, [](Self &self, const QString &tabId) {
            self.completeExpenseApplySubmission(tabId);
        })) {
        return options;
    }
    // The tab's own submit check: the create right for a new application, the edit right for a stored
    // one, each on the av code.
    bindFormController<Self>(
        options, m_expenseApply,
        [](const Self &self, const std::function<bool()> &canSubmit, const std::optional<QString> &recordId) {
            // The record id decides the kind: a request without one makes a new application, a
            // request for record "42" passes editing as true.
            return self.createController(canSubmit, recordId.has_value());
        });
    // Has to follow the two bind calls: it reads the options as they left them, and its creator
    // takes the place of one set earlier.
    if (!shell()->isAv() && (options.resubmit || options.editBusinessId)) {
        // A factory edit or resubmission tab owns a controller bound to the shell's scope.
        QPointer<const Self> self(this);
        // The options can outlive this feature. The weak pointer turns a late call into a null
        // result, where a captured this would dangle.
        options.createController = [self]() -> DesktopExpenseApplyController * {
            return self ? self->createController({}, true) : nullptr;
        };
    }
    return options;
}

void DesktopExpensesShellFeature::openExpenseApplyForm(QWidget *context)
{
    using Self = DesktopExpensesShellFeature;
    auto run = createDialogRun<Self, DesktopExpenseApplyController>(
        context, &showDesktopExpenseApplyDialog,
        [](const Self &self, const std::function<bool()> &canCreate) {
            return self.createController(canCreate, false);
        });
    // This method returns at once and does not wait for the dialog, so a failure of the run is
    // ignored here. The flag keeps a second dialog from opening meanwhile, and the reload callback
    // lets the run refresh the list.
    ignoringFailure(runCreateDialog(dialogFlag(), std::move(run), reloadOf(m_reimbursements)));
}

// For the id "42" the tab is "expense_apply_edit:42", so a second request for the same application
// names the same tab. The bare id is passed separately as the record to edit.
void DesktopExpensesShellFeature::openExpenseApplyEdit(const QString &reimbursementId)
{
    // The edit tab's id carries no domain prefix.
    openEditTab(editTabPrefix + reimbursementId, QStringLiteral("编辑报销申请"),
                DesktopDestination::expenseApply, reimbursementId, expenseApplyCode);
}

// Called through the callback bound in formPageOptions(). The create dialog does not pass here, as
// it refreshes the list through its own reload callback.
void DesktopExpensesShellFeature::completeExpenseApplySubmission(const QString &formTabId)
{
    // Back to the reimbursement list (the tab of the expense code) when it is open, which reloads,
    // also for a resubmission (its row changes status); else the workbench.
    completeFormTab(formTabId, m_reimbursements, true);
}
