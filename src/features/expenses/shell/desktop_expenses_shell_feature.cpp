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
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/desktop_financial_batch_payment.h"
#include "features/payables_receivables/desktop_payable_invoice.h"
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
    std::shared_ptr<DesktopReimbursementRepository> repository;
    if (auto *projects = state.feature<DesktopProjectsShellFeature>(); projects && projects->avProjects()) {
        repository = avReimbursementRepository(*projects->avProjects());
    }
    if (state.isAv()) {
        // One finance detail adapter per av shell: the review here, the wage and performance details
        // of the finance reports read through it too.
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        m_avFinancialDetails = std::make_shared<AvFinancialDetailRepositories>(
            AvFinancialDetailChecks{callbacks.codeActionCheck(DesktopFeatureAction::delete_),
                                    callbacks.codeActionCheck(DesktopFeatureAction::export_),
                                    callbacks.codeActionCheck(DesktopFeatureAction::pay),
                                    callbacks.codeReadCheck()},
            state.scope(), SessionRegistryHolder::instance(), &state.client());
        const QString code = AvFinancialDetailCodes::reimbursement;
        m_financialReimbursement = held(new DesktopFinancialReimbursementController(
            std::make_shared<const DesktopFinancialReimbursementRepository>(
                DesktopFinancialReimbursementApi(m_avFinancialDetails->operationsFor(code, true))),
            std::make_shared<const DesktopFinancialReimbursementRepository>(
                DesktopFinancialReimbursementApi(m_avFinancialDetails->operationsFor(code))),
            {}, this));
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
        m_expenseApply->setParent(this);
        // The review's reads, deletes and export go through the shell's client and scope as well.
        auto review = std::make_shared<const DesktopFinancialReimbursementRepository>(
            DesktopFinancialReimbursementApi(ApiOperations::of(state.client(), state.scope())));
        m_financialReimbursement =
            held(new DesktopFinancialReimbursementController(nullptr, std::move(review), {}, this));
        m_financialReimbursementContext = heldContext();
    }
    m_reimbursements =
        held(new DesktopReimbursementController(repository, &QDateTime::currentDateTime, this));
    m_reimbursementContext = heldContext();
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        AvFinanceDashboardChecks checks;
        checks.expenditureView = callbacks.readCheck(avExpenditureCode);
        checks.expenditureEdit = callbacks.actionCheck(avExpenditureCode, DesktopFeatureAction::edit);
        checks.expenditureExport = callbacks.actionCheck(avExpenditureCode, DesktopFeatureAction::export_);
        // The board reads nothing of the receivables.
        checks.receivableView = [] { return false; };
        checks.receivableDetail = [] { return false; };
        checks.receivableExport = [] { return false; };
        m_avFinance = std::make_shared<AvFinanceDashboardRepositories>(
            std::move(checks), state.scope(), SessionRegistryHolder::instance(), &state.client());
        const AvExpenditureRepositories av = AvExpenditureRepositories::over(m_avFinance);
        m_expenditure = av.expenditure;
        m_expenditureExport = av.expenditureExport;
    } else {
        m_expenditure = std::make_shared<DesktopExpenditureRepository>(
            DesktopExpenditureApi(ApiOperations::of(state.client(), state.scope()).rawGet));
    }
    m_expenditureBoard = held(new DesktopExpenditureController(m_expenditureExport, m_expenditure, this));
    m_expenditureContext = heldContext();
}

DesktopExpensesShellFeature::~DesktopExpensesShellFeature()
{
    dispose();
}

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
    if (!fillListBasics(inputs, m_expenditureBoard, m_expenditureContext, expenditureCode)) {
        return inputs;
    }
    const DesktopFormFeatureAccess rights = access(expenditureCode);
    inputs.mayRead = rights.enters(rights.feature());
    inputs.mayEdit = rights.allows(DesktopFeatureAction::edit);
    const CapabilityContext *capabilities = CapabilityContextHolder::tryInstance();
    // Only the codes of this shell's own scope count; another scope's snapshot offers nothing.
    if (capabilities && capabilities->portal() == AppPortal::management &&
        capabilities->status() == CapabilityLoadStatus::ready && capabilities->snapshot() &&
        capabilities->snapshot()->scope() == shell()->scope()) {
        const QStringList &codes = capabilities->snapshot()->codes().values();
        inputs.policy = DesktopExpenditurePolicy(QSet<QString>(codes.begin(), codes.end()));
    }
    if (m_avFinance) {
        inputs.invoices = m_avFinance->expenditureInvoices();
    } else {
        const ApiOperations operations = ApiOperations::of(shell()->client(), shell()->scope());
        inputs.invoices = std::make_shared<const DesktopPayableInvoiceRepository>(
            DesktopPayableInvoiceApi(operations.rawGet, operations.put));
    }
    return inputs;
}

void DesktopExpensesShellFeature::dispose()
{
    DesktopListFormFeature::dispose();
}

DesktopExpenseApplyController *DesktopExpensesShellFeature::createFactoryController() const
{
    DesktopShellState &state = *shell();
    // Bound to the shell's scope: a reply for an earlier sign-in is refused.
    auto repository = std::make_shared<ExpenseApplyRepository>(state.client(), state.scope());
    return new DesktopExpenseApplyController(new ExpenseApplyController(std::move(repository)), true, {},
                                             new UserController(&state.client()));
}

DesktopExpenseApplyController *DesktopExpensesShellFeature::createController(std::function<bool()> check,
                                                                             bool editing) const
{
    if (!shell() || isDisposed()) {
        return nullptr;
    }
    if (!shell()->isAv()) {
        return createFactoryController();
    }
    const std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    auto *delegate = new ExpenseApplyController(std::make_shared<AvExpenseApplyRepository>(transport));
    return new DesktopExpenseApplyController(delegate, false, avFormUploader(transport),
                                             new UserController(&shell()->client()));
}

DesktopExpenseApplyController *
DesktopExpensesShellFeature::createAvExpenseController(std::function<bool()> canCreate) const
{
    return shell() && shell()->isAv() ? createController(std::move(canCreate), false) : nullptr;
}

DesktopExpenseApplyController *
DesktopExpensesShellFeature::createAvExpenseEditController(std::function<bool()> canEdit) const
{
    return shell() && shell()->isAv() ? createController(std::move(canEdit), true) : nullptr;
}

DesktopReimbursementPageInputs DesktopExpensesShellFeature::listPageInputs(QWidget *anchor) const
{
    using Self = DesktopExpensesShellFeature;
    DesktopReimbursementPageInputs inputs;
    inputs.readPolicy = &DesktopProjectManagementReadPolicy::factory();
    if (!fillListInputs<Self>(
            inputs, m_reimbursements, m_reimbursementContext, anchor,
            [](Self &self, QWidget *over) { self.openExpenseApplyForm(over); },
            [](Self &self, const DesktopReimbursementRow &row, QWidget *) {
                self.openExpenseApplyEdit(row.reimbursementId);
            })) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    if (state.isAv()) {
        inputs.readPolicy = &DesktopProjectManagementReadPolicy::av();
    }
    DesktopApprovalsShellFeature::fillListInputs(inputs, state, anchor);
    inputs.approvalsVisible = DesktopApprovalsShellFeature::tasksVisible(state);
    if (auto *projects = state.feature<DesktopProjectsShellFeature>(); projects && projects->avProjects()) {
        inputs.exporter = DesktopReimbursementExport(avReimbursementRepository(*projects->avProjects()));
    }
    return inputs;
}

DesktopFinancialReimbursementPageInputs DesktopExpensesShellFeature::reviewPageInputs() const
{
    DesktopFinancialReimbursementPageInputs inputs;
    if (!m_financialReimbursement ||
        !fillListBasics(inputs, m_financialReimbursement, m_financialReimbursementContext, reviewCode)) {
        return inputs;
    }
    const DesktopFormFeatureAccess rights = access(reviewCode);
    inputs.mayDeleteDetail = rights.allows(DesktopFeatureAction::delete_);
    inputs.mayPay = rights.allows(DesktopFeatureAction::pay);
    if (m_avFinancialDetails) {
        inputs.paymentRepository =
            avFinancialPaymentRepository(DesktopFinancialBatchPaymentType::reimbursement);
    }
    return inputs;
}

DesktopExpenseApplyPageOptions
DesktopExpensesShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    using Self = DesktopExpensesShellFeature;
    DesktopExpenseApplyPageOptions options;
    if (!bindFormTab<Self>(options, request, [](Self &self, const QString &tabId) {
            self.completeExpenseApplySubmission(tabId);
        })) {
        return options;
    }
    bindFormController<Self>(
        options, m_expenseApply,
        [](const Self &self, const std::function<bool()> &canSubmit, const std::optional<QString> &recordId) {
            const DesktopFormFeatureAccess rights = self.access();
            const std::function<bool()> current = self.currentCheck();
            // A new application's tab checks the create right, a stored one's the
            // edit right, each on the av code, as the tab's own check does.
            std::function<bool()> check = canSubmit ? canSubmit : [rights, current, recordId] {
                return current() &&
                       rights.allows(recordId ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
            };
            return self.createController(std::move(check), recordId.has_value());
        });
    if (!shell()->isAv() && (options.resubmit || options.editBusinessId)) {
        // A factory edit or resubmission tab owns a controller bound to the shell's scope.
        QPointer<const Self> self(this);
        options.createController = [self]() -> DesktopExpenseApplyController * {
            return self ? self->createController({}, true) : nullptr;
        };
    }
    return options;
}

void DesktopExpensesShellFeature::openExpenseApplyForm(QWidget *context)
{
    ignoringFailure(runCreateDialog(context));
}

QCoro::Task<bool> DesktopExpensesShellFeature::runCreateDialog(QWidget *context)
{
    QPointer<DesktopExpensesShellFeature> self(this);
    const DesktopFormFeatureAccess rights = access();
    DesktopCreateDialogRun<DesktopExpenseApplyController> run;
    run.canCreate = [rights] { return rights.allows(DesktopFeatureAction::create); };
    run.createController = [self, canCreate = run.canCreate]() -> DesktopExpenseApplyController * {
        return self ? self->createController(canCreate, false) : nullptr;
    };
    run.show = &showDesktopExpenseApplyDialog;
    run.context = context;
    return DesktopListFormFeature::runCreateDialog(dialogFlag(), std::move(run), reloadOf(m_reimbursements));
}

void DesktopExpensesShellFeature::openExpenseApplyEdit(const QString &reimbursementId)
{
    // The edit tab's id carries no domain prefix.
    openEditTab(editTabPrefix + reimbursementId, QStringLiteral("编辑报销申请"),
                DesktopDestination::expenseApply, reimbursementId, expenseApplyCode);
}

void DesktopExpensesShellFeature::completeExpenseApplySubmission(const QString &formTabId)
{
    // Back to the reimbursement list (the tab of the expense code) when it is open, which reloads,
    // also for a resubmission (its row changes status); else the workbench.
    completeFormTab(formTabId, m_reimbursements, true);
}
