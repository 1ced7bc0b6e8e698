/*
 * Wires the payable ledger and the receivable board into one shell. The constructor picks the data
 * source by domain, av adapters with permission checks or factory repositories on the shell's
 * client, and builds a controller and a context for each page. The page input methods later hand
 * these out together with the current rights. m_avPayables and m_avFinance are set in an av shell
 * only, and the input methods use them to tell the domains apart, so they must stay null in a
 * factory shell.
 */
#include "features/payables_receivables/shell/desktop_payables_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "features/desktop_feature_ranks.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_project_payable_controller.h"
#include "features/payables_receivables/desktop_project_payable_export.h"
#include "features/payables_receivables/desktop_receivable_controller.h"
#include "features/payables_receivables/pages/desktop_project_payable_page.h"
#include "features/payables_receivables/pages/desktop_receivable_page.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

namespace {

using D = DesktopDestination;
using Feature = DesktopPayablesShellFeature;

} // namespace

DesktopPayablesShellFeature::DesktopPayablesShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, payableCode)
{
    std::shared_ptr<DesktopProjectPayableRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // The checks are callables, not results, so the adapter can ask for a right at the time of
        // a request instead of keeping the answer from construction. They use the av code,
        // although the feature itself is built with payableCode.
        AvProjectPayableChecks checks;
        checks.view = callbacks.readCheck(avPayableCode);
        checks.edit = callbacks.actionCheck(avPayableCode, DesktopFeatureAction::edit);
        checks.pay = callbacks.actionCheck(avPayableCode, DesktopFeatureAction::pay);
        checks.exportList = callbacks.actionCheck(avPayableCode, DesktopFeatureAction::export_);
        // The adapter takes over the checks but gets only the address of the client, which stays
        // owned elsewhere.
        m_avPayables = std::make_shared<AvProjectPayableRepositories>(
            std::move(checks), state.scope(), SessionRegistryHolder::instance(), &state.client());
        repository = m_avPayables->repository();
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<DesktopProjectPayableRepository>(
            DesktopProjectPayableApi(ApiOperations::of(state.client(), state.scope())));
    }
    m_payables = held(new DesktopProjectPayableController(repository, this));
    m_payablesContext = heldContext();
    std::shared_ptr<DesktopReceivableRepository> receivables;
    // Stays null in a factory shell, where the controller gets only the reading repository. In an
    // av shell reading and exporting have separate repositories from the same adapter.
    std::shared_ptr<DesktopReceivableRepository> receivableExports;
    if (state.isAv()) {
        // Passes true because this feature reads the receivables; the expenditure checks are
        // filled in either way.
        m_avFinance = avFinanceOf(state, true);
        receivables = m_avFinance->receivable();
        receivableExports = m_avFinance->receivableExport();
    } else {
        const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
        // The receivable API takes three single operations, unlike the payable API above, which
        // takes the whole set.
        receivables = std::make_shared<DesktopReceivableRepository>(
            DesktopReceivableApi(operations.rawGet, operations.post, operations.put));
    }
    m_receivables = held(new DesktopReceivableController(receivableExports, receivables, this));
    m_receivablesContext = heldContext();
}

// Builds a new adapter on each call, so callers that need to share one must keep the returned
// pointer. It does not test the domain itself: the caller has to make sure that the shell is an av
// one.
std::shared_ptr<AvFinanceDashboardRepositories>
DesktopPayablesShellFeature::avFinanceOf(DesktopShellState &state, bool receivables)
{
    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    AvFinanceDashboardChecks checks;
    checks.expenditureView = callbacks.readCheck(avExpenditureCode);
    checks.expenditureEdit = callbacks.actionCheck(avExpenditureCode, DesktopFeatureAction::edit);
    checks.expenditureExport = callbacks.actionCheck(avExpenditureCode, DesktopFeatureAction::export_);
    if (receivables) {
        checks.receivableView = callbacks.readCheck(avReceivableCode);
        checks.receivableDetail = callbacks.actionCheck(avReceivableCode, DesktopFeatureAction::detail);
        checks.receivableExport = callbacks.actionCheck(avReceivableCode, DesktopFeatureAction::export_);
    } else {
        // A check that refuses is set instead of leaving the member empty, since calling an empty
        // std::function would throw.
        checks.receivableView = [] { return false; };
        checks.receivableDetail = [] { return false; };
        checks.receivableExport = [] { return false; };
    }
    return std::make_shared<AvFinanceDashboardRepositories>(
        std::move(checks), state.scope(), SessionRegistryHolder::instance(), &state.client());
}

// Needs no instance. Each page type is bound at compile time to the member that builds its inputs,
// and is registered with its destination and its av feature code.
void DesktopPayablesShellFeature::registerModule()
{
    registerDesktopFeatureModule<Feature>(QStringLiteral("payables_receivables"),
                                          DesktopFeatureRanks::payables);
    registerDesktopListPage<Feature, DesktopProjectPayablePage, &Feature::payablePageInputs>(
        D::projectPayable, {avPayableCode});
    registerDesktopListPage<Feature, DesktopReceivablePage, &Feature::receivablePageInputs>(
        D::receivableDashboard, {avReceivableCode});
}

DesktopProjectPayablePageInputs DesktopPayablesShellFeature::payablePageInputs() const
{
    DesktopProjectPayablePageInputs inputs;
    // When the shared list part cannot be filled, the inputs go back without repositories or
    // exporter, so the page must cope with their absence.
    if (!fillListRights(inputs, m_payables, m_payablesContext)) {
        return inputs;
    }
    // The local copy shares ownership, which keeps the adapter alive while its parts are read.
    if (std::shared_ptr<AvProjectPayableRepositories> av = m_avPayables) {
        inputs.invoices = av->invoices();
        inputs.payments = av->payments();
        inputs.exporter = av->exporter();
        // Set in the av domain only; the factory branch leaves the inputs' own default in place.
        inputs.paymentEligible = &AvProjectPayableRepositories::paymentEligible;
    } else if (shell()) {
        // The factory writes go through the shell's client, bound to its scope, too.
        const ApiOperations operations = ApiOperations::of(shell()->client(), shell()->scope());
        inputs.invoices = DesktopPayableInvoiceRepository::over(operations);
        inputs.payments = std::make_shared<const DesktopPayablePaymentRepository>(DesktopPayablePaymentApi(
            operations.post, DesktopPayablePaymentApi::downloadOn(shell()->client(), shell()->scope())));
    }
    return inputs;
}

DesktopReceivablePageInputs DesktopPayablesShellFeature::receivablePageInputs() const
{
    DesktopReceivablePageInputs inputs;
    // Unlike the ledger's inputs, only the basics are filled here; the detail and receipt rights
    // are added below from the same feature code.
    if (!fillListBasics(inputs, m_receivables, m_receivablesContext, receivableCode)) {
        return inputs;
    }
    const DesktopFormFeatureAccess rights = access(receivableCode);
    inputs.canViewDetail = rights.allows(DesktopFeatureAction::detail);
    // Marking a receipt is the av pay action; the factory board always offers it.
    inputs.canMarkReceipt = !m_avFinance || rights.allows(DesktopFeatureAction::pay);
    return inputs;
}
