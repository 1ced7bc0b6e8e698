/*
 * Builds the inventory controllers of one shell and hands them to the pages it registers. The
 * constructor picks one repository by domain, and the stock, ledger and entry controllers all work
 * on it, so they run the same way in an av and a factory shell. Page inputs are put together at
 * each call from the current rights; an action the user may not take is left unset. A movement
 * recorded in a tab or a dialog leads to refreshInventoryWorkspaces(). Callbacks that need the
 * feature hold it through QPointer and do nothing once it is gone.
 */
#include "features/inventory/shell/desktop_inventory_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/desktop_inventory_operation_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_controller.h"
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"
#include "features/inventory/inventory_api.h"
#include "features/inventory/pages/desktop_inventory_operation_page.h"
#include "features/inventory/pages/desktop_inventory_page.h"
#include "features/inventory/pages/desktop_project_inventory_dashboard_page.h"
#include "features/project_management/av_project_management_repositories.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

#include <QtCore/QScopedValueRollback>

namespace {

using D = DesktopDestination;
using Feature = DesktopInventoryShellFeature;

// The tab works on the feature's entry controller instead of one of its own, which is also how
// handleEscape() can tell that a movement is being sent.
QWidget *createOperationTab(Feature &feature, const DesktopDestinationPageRequest &request,
                            DesktopInventoryOperationKind kind)
{
    DesktopInventoryOperationPageOptions options;
    options.controller = feature.entryController();
    options.kind = kind;
    options.onClose = request.closeActiveWorkspace;
    // The page may still report a submission after the feature was destroyed, so the callback
    // holds a guarded pointer, not the reference.
    QPointer<Feature> guarded(&feature);
    options.onSubmitted = [guarded] {
        if (guarded) {
            guarded->refreshInventoryWorkspaces();
        }
    };
    return new DesktopInventoryOperationPage(std::move(options));
}

QWidget *createDashboardPage(Feature &feature, const DesktopDestinationPageRequest &request)
{
    // Null in a factory shell, where the constructor skips the dashboard: the destination then
    // gets no page.
    if (!feature.dashboard()) {
        return nullptr;
    }
    return new DesktopProjectInventoryDashboardPage(feature.dashboard(), request.closeActiveWorkspace,
                                                    feature.dashboardContext());
}

} // namespace

DesktopInventoryShellFeature::DesktopInventoryShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, inventoryCode)
{
    std::shared_ptr<InventoryRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // The rights go in as callables, not as answers, so a right withdrawn later counts at the
        // next request. The four action checks share one type: swapping two of them would still
        // compile and guard the wrong action.
        m_avInventory = std::make_shared<AvInventoryRepositories>(
            callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::edit),
            callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::delete_),
            callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::export_),
            callbacks.readCheck(avInventoryCode),
            callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::create), state.scope(),
            SessionRegistryHolder::instance(), &state.client());
        repository = m_avInventory->inventory();
        // The dashboard reads through the project-management area's adapter, which admits its paths.
        // It only reads: no delete of the area is allowed through it.
        auto projects = std::make_shared<AvProjectManagementRepositories>(
            AvProjectManagementRights::readOnly(), state.scope(), SessionRegistryHolder::instance());
        m_dashboard = held(new DesktopProjectInventoryDashboardController(
            std::make_shared<const DesktopProjectInventoryDashboardRepository>(std::move(projects)), this));
        m_dashboardContext = heldContext();
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<InventoryRepository>(
            std::make_shared<InventoryApi>(ApiOperations::of(state.client(), state.scope())));
    }
    // Stock and ledger share the repository but not the controller, so accessChanged() can suspend
    // one and leave the other's rows alone.
    m_stock = held(new DesktopInventoryController(repository, this));
    m_stockContext = heldContext();
    m_ledger = held(new DesktopInventoryController(repository, this));
    m_ledgerContext = heldContext();
    m_entry = held(new DesktopInventoryOperationController(repository, this));
}

void DesktopInventoryShellFeature::registerModule()
{
    registerDesktopFeatureModule<Feature>(QStringLiteral("inventory"), DesktopFeatureRanks::inventory);
    registerDesktopListPage<Feature, DesktopInventoryStockPage, &Feature::stockPageInputs>(D::inventory,
                                                                                           {avInventoryCode});
    registerDesktopListPage<Feature, DesktopInventoryLedgerPage, &Feature::ledgerPageInputs>(
        D::inventoryLedger, {avInventoryCode});
    registerDesktopFeaturePage<Feature>(D::projectInventoryDashboard, &createDashboardPage, true);
    // The entry and the consumption tabs share the long-lived entry controller.
    for (const auto &[destination, kind] :
         {std::pair{D::inventoryEntry, DesktopInventoryOperationKind::entry},
          std::pair{D::inventoryConsume, DesktopInventoryOperationKind::consume}}) {
        // `kind` is captured by value because the lambda runs when a tab is opened, long after
        // this loop has ended.
        registerDesktopFeaturePage<Feature>(
            destination, [kind](Feature &feature, const DesktopDestinationPageRequest &request) {
                return createOperationTab(feature, request, kind);
            });
    }
}

bool DesktopInventoryShellFeature::canWriteInventory() const
{
    // Has to come first: the lines below dereference shell().
    if (!shell() || isDisposed()) {
        return false;
    }
    // The factory domain is decided by the left side alone and no right is asked. In the av domain
    // the trailing call evaluates the check now, so the answer is as fresh as the call.
    return !shell()->isAv() ||
           shell()->callbacks().actionCheck(avInventoryCode, DesktopFeatureAction::create)();
}

void DesktopInventoryShellFeature::accessChanged()
{
    // The second condition stops the nested call that suspend() sets off; the rollback below
    // clears the flag again on every way out.
    if (!isLive() || m_suspending) {
        return;
    }
    // Suspending notifies, and the shell asks again on every change: only a list that holds something.
    const QScopedValueRollback<bool> suspending(m_suspending, true);
    const DesktopShellAccessCallbacks &callbacks = shell()->callbacks();
    // Each list is judged by its own code. If the user loses the ledger but keeps the stock, only
    // m_ledger is suspended.
    for (const auto &[code, lists] :
         {std::pair<QString, DesktopInventoryController *>{inventoryCode, m_stock}, {ledgerCode, m_ledger}}) {
        if (!callbacks.readCheck(callbacks.domainFeature(code))() && lists->holdsState()) {
            lists->suspend();
        }
    }
}

// Returns false for the destinations it does not deal with and true for its two tabs.
bool DesktopInventoryShellFeature::handleEscape(DesktopDestination destination)
{
    // The entry and consumption tabs close on Escape unless a movement is being sent.
    if (!isLive() || (destination != D::inventoryEntry && destination != D::inventoryConsume)) {
        return false;
    }
    // Closing is skipped during a submission, yet the key still counts as handled below, so the
    // tab stays open until the sending is over.
    if (!m_entry->isSubmitting()) {
        shell()->closeActiveWorkspace();
    }
    return true;
}

DesktopInventoryStockPageInputs DesktopInventoryShellFeature::stockPageInputs(QWidget *anchor) const
{
    DesktopInventoryStockPageInputs inputs;
    inputs.inventory = m_stock;
    // When the basics can't be filled, the page gets its controller and no write, export or adjust
    // action.
    if (!fillListBasics(inputs, m_stock->summaryList(), m_stockContext)) {
        return inputs;
    }
    // The method is const, but the callbacks later call the non-const openInventoryOperation(),
    // hence the cast.
    QPointer<DesktopInventoryShellFeature> self(const_cast<DesktopInventoryShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (canWriteInventory()) {
        // One lambda body serves both actions, each with its own copy of `isEntry`: true goes to
        // onEntry, false to onConsume. The right is asked again when the dialog is run, so a page
        // built earlier can't rely on an outdated answer.
        for (const bool isEntry : {true, false}) {
            auto open = [self, over, isEntry](std::optional<DesktopInventorySummary> row) {
                if (self) {
                    self->openInventoryOperation(over, std::move(row), isEntry);
                }
            };
            (isEntry ? inputs.onEntry : inputs.onConsume) = std::move(open);
        }
    }
    // The callbacks below copy this shared pointer, so the adapter outlives the feature for as
    // long as a page holds them. It is null in a factory shell, which leaves the exporter and both
    // actions unset.
    if (std::shared_ptr<AvInventoryRepositories> av = m_avInventory) {
        inputs.exporter = av->exporter();
        // The adapter checks the scope and the right again around each request.
        const DesktopShellAccessCallbacks &callbacks = shell()->callbacks();
        // Edit and delete are asked separately: a user with edit alone can adjust a stock but gets
        // no action to clear it.
        if (callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::edit)()) {
            inputs.onAdjustStock = [av](DesktopInventorySummary row, Decimal target) {
                return av->adjustStock(row.materialId, row.materialName, row.unitName, target);
            };
        }
        if (callbacks.actionCheck(avInventoryCode, DesktopFeatureAction::delete_)()) {
            inputs.onClearStock = [av](DesktopInventorySummary row) {
                return av->clearStock(row.materialId, row.materialName, row.unitName);
            };
        }
    }
    return inputs;
}

DesktopInventoryLedgerPageInputs DesktopInventoryShellFeature::ledgerPageInputs() const
{
    DesktopInventoryLedgerPageInputs inputs;
    inputs.inventory = m_ledger;
    // Passes the ledger's own code, which the stock page leaves to the default.
    if (!fillListBasics(inputs, m_ledger->ledgerList(), m_ledgerContext, ledgerCode)) {
        return inputs;
    }
    if (m_avInventory) {
        inputs.exporter = m_avInventory->exporter();
    }
    DesktopApprovalsShellFeature::fillListInputs(inputs, *shell());
    // The av service keeps the approval comments of a movement; the factory one shows the history.
    inputs.allowsComments = shell()->isAv();
    return inputs;
}

void DesktopInventoryShellFeature::openInventoryOperation(QWidget *context,
                                                          std::optional<DesktopInventorySummary> row,
                                                          bool isEntry)
{
    // Starts the dialog without waiting for it and drops a failure; a caller that needs the
    // outcome awaits runInventoryOperation() itself.
    ignoringFailure(runInventoryOperation(context, std::move(row), isEntry));
}

// Not a coroutine: it prepares `run` and returns the task of runCreateDialog(). Whatever the
// dialog needs later is therefore captured by value, never by reference to a local or a parameter.
QCoro::Task<bool>
DesktopInventoryShellFeature::runInventoryOperation(QWidget *context,
                                                    std::optional<DesktopInventorySummary> row, bool isEntry)
{
    QPointer<DesktopInventoryShellFeature> self(this);
    std::optional<DesktopInventoryMaterial> material;
    // Without a row `material` stays empty, and the dialog offers a picker.
    if (row) {
        material = DesktopInventoryMaterial::fromDesktopSummary(*row);
    }
    DesktopCreateDialogRun<DesktopInventoryOperationController> run;
    // A callable, so the right is read when the run asks for it; `self` is tested first because
    // the feature may be gone by then.
    run.canCreate = [self] { return self && self->isLive() && self->canWriteInventory(); };
    // The av dialog sends through the adapter; the factory dialog makes its own controller.
    if (std::shared_ptr<AvInventoryRepositories> av = m_avInventory) {
        // A new controller for each dialog keeps its input apart from what the tabs hold in
        // m_entry.
        run.createController = [av] { return new DesktopInventoryOperationController(av->inventory()); };
    }
    run.show = [isEntry, material](const std::function<bool()> &, QWidget *over,
                                   DesktopInventoryOperationController *controller) {
        return showDesktopInventoryOperationDialog(over, controller, isEntry, material);
    };
    run.context = context;
    // Entry and consumption pass the same flag, so an open dialog of one kind also blocks the
    // other.
    return runCreateDialog(dialogFlag(), std::move(run), [self] {
        if (self) {
            self->refreshInventoryWorkspaces();
        }
    });
}

void DesktopInventoryShellFeature::refreshInventoryWorkspaces()
{
    if (!isLive()) {
        return;
    }
    // Both reads are started without waiting, and their failures are dropped separately, so a
    // failed stock read does not keep the ledger from reloading.
    ignoringFailure(m_stock->refreshSummary());
    ignoringFailure(m_ledger->refreshLedgers());
}
