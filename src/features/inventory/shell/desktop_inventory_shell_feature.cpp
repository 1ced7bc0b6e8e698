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

DesktopInventoryShellFeature *inventoryFeatureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopInventoryShellFeature>() : nullptr;
}

QWidget *createOperationTab(const DesktopDestinationPageRequest &request, DesktopInventoryOperationKind kind)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    if (!feature) {
        return nullptr;
    }
    DesktopInventoryOperationPageOptions options;
    options.controller = feature->entryController();
    options.kind = kind;
    options.onClose = request.closeActiveWorkspace;
    QPointer<DesktopInventoryShellFeature> guarded(feature);
    options.onSubmitted = [guarded] {
        if (guarded) {
            guarded->refreshInventoryWorkspaces();
        }
    };
    return new DesktopInventoryOperationPage(std::move(options));
}

QWidget *createDashboardPage(const DesktopDestinationPageRequest &request)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    if (!feature || !feature->dashboard()) {
        return nullptr;
    }
    return new DesktopProjectInventoryDashboardPage(feature->dashboard(), request.closeActiveWorkspace,
                                                    feature->dashboardContext());
}

} // namespace

DesktopInventoryShellFeature::DesktopInventoryShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, inventoryCode)
{
    std::shared_ptr<InventoryRepository> repository;
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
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
        m_dashboard = watched(new DesktopProjectInventoryDashboardController(
            std::make_shared<const DesktopProjectInventoryDashboardRepository>(std::move(projects)), this));
        m_dashboardContext = new DesktopWorkspaceContextController(this);
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<InventoryRepository>(
            std::make_shared<InventoryApi>(ApiOperations::of(state.client(), state.scope())));
    }
    m_stock = watched(new DesktopInventoryController(repository, this));
    m_stockContext = new DesktopWorkspaceContextController(this);
    m_ledger = watched(new DesktopInventoryController(repository, this));
    m_ledgerContext = new DesktopWorkspaceContextController(this);
    m_entry = watched(new DesktopInventoryOperationController(repository, this));
}

DesktopInventoryShellFeature::~DesktopInventoryShellFeature()
{
    dispose();
}

void DesktopInventoryShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopInventoryShellFeature>(
        QStringLiteral("inventory"), DesktopFeatureRanks::inventory.creation,
        DesktopFeatureRanks::inventory.release);

    using Feature = DesktopInventoryShellFeature;
    registerDesktopListPage<Feature, DesktopInventoryStockPage, &Feature::stockPageInputs>(D::inventory,
                                                                                           {avInventoryCode});
    registerDesktopListPage<Feature, DesktopInventoryLedgerPage, &Feature::ledgerPageInputs>(
        D::inventoryLedger, {avInventoryCode});

    DesktopDestinationPageFactory dashboard;
    dashboard.create = &createDashboardPage;
    dashboard.padded = false;
    dashboard.avOnly = true;
    DesktopDestinationPages::registerPage(D::projectInventoryDashboard, std::move(dashboard));

    // The entry and the consumption tabs share the long-lived entry controller.
    for (const auto &tab : {std::pair{D::inventoryEntry, DesktopInventoryOperationKind::entry},
                            std::pair{D::inventoryConsume, DesktopInventoryOperationKind::consume}}) {
        DesktopDestinationPageFactory factory;
        factory.create = [kind = tab.second](const DesktopDestinationPageRequest &request) {
            return createOperationTab(request, kind);
        };
        factory.padded = false;
        DesktopDestinationPages::registerPage(tab.first, std::move(factory));
    }
}

void DesktopInventoryShellFeature::dispose()
{
    if (!release()) {
        return;
    }
    for (auto [controller, context] :
         {std::pair<ChangeNotifier *, DesktopWorkspaceContextController *>{m_stock, m_stockContext},
          {m_ledger, m_ledgerContext}}) {
        controller->dispose();
        context->dispose();
    }
    m_entry->dispose();
    if (m_dashboard) {
        m_dashboard->dispose();
        m_dashboardContext->dispose();
    }
}

bool DesktopInventoryShellFeature::canWriteInventory() const
{
    if (!shell() || isDisposed()) {
        return false;
    }
    return !shell()->isAv() ||
           shell()->callbacks().actionCheck(avInventoryCode, DesktopFeatureAction::create)();
}

void DesktopInventoryShellFeature::accessChanged()
{
    if (!isLive() || m_suspending) {
        return;
    }
    // Suspending notifies, and the shell asks again on every change: only a list that holds something.
    const QScopedValueRollback<bool> suspending(m_suspending, true);
    const DesktopShellAccessCallbacks &callbacks = shell()->callbacks();
    for (const auto &[code, lists] :
         {std::pair<QString, DesktopInventoryController *>{inventoryCode, m_stock}, {ledgerCode, m_ledger}}) {
        if (!callbacks.readCheck(callbacks.domainFeature(code))() && lists->holdsState()) {
            lists->suspend();
        }
    }
}

bool DesktopInventoryShellFeature::handleEscape(DesktopDestination destination)
{
    // The entry and consumption tabs close on Escape unless a movement is being sent.
    if (!isLive() || (destination != D::inventoryEntry && destination != D::inventoryConsume)) {
        return false;
    }
    if (!m_entry->isSubmitting()) {
        shell()->closeActiveWorkspace();
    }
    return true;
}

DesktopInventoryStockPageInputs DesktopInventoryShellFeature::stockPageInputs(QWidget *anchor) const
{
    DesktopInventoryStockPageInputs inputs;
    inputs.controller = m_stock->summaryList();
    inputs.context = m_stockContext;
    inputs.inventory = m_stock;
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.mayExport = allows(DesktopFeatureAction::export_);
    if (m_avInventory) {
        inputs.exporter = m_avInventory->exporter();
    }
    QPointer<DesktopInventoryShellFeature> self(const_cast<DesktopInventoryShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (canWriteInventory()) {
        inputs.onEntry = [self, over](std::optional<DesktopInventorySummary> row) {
            if (self) {
                self->openInventoryOperation(over, std::move(row), true);
            }
        };
        inputs.onConsume = [self, over](std::optional<DesktopInventorySummary> row) {
            if (self) {
                self->openInventoryOperation(over, std::move(row), false);
            }
        };
    }
    if (m_avInventory) {
        // The adapter checks the scope and the right again around each request.
        std::shared_ptr<AvInventoryRepositories> av = m_avInventory;
        const DesktopShellAccessCallbacks &callbacks = shell()->callbacks();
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
    inputs.controller = m_ledger->ledgerList();
    inputs.context = m_ledgerContext;
    inputs.inventory = m_ledger;
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.mayExport = access(ledgerCode).allows(DesktopFeatureAction::export_);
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
    ignoringFailure(runInventoryOperation(context, std::move(row), isEntry));
}

QCoro::Task<bool>
DesktopInventoryShellFeature::runInventoryOperation(QWidget *context,
                                                    std::optional<DesktopInventorySummary> row, bool isEntry)
{
    if (!isLive() || !canWriteInventory() || m_operationDialogOpen) {
        co_return false;
    }
    QPointer<DesktopInventoryShellFeature> self(this);
    m_operationDialogOpen = true;
    // The av dialog sends through the adapter; the factory dialog makes its own controller.
    DesktopInventoryOperationController *controller =
        m_avInventory ? new DesktopInventoryOperationController(m_avInventory->inventory()) : nullptr;
    std::optional<DesktopInventoryMaterial> material;
    if (row) {
        material = DesktopInventoryMaterial::fromDesktopSummary(*row);
    }
    bool submitted = false;
    std::exception_ptr failure;
    try {
        submitted = co_await showDesktopInventoryOperationDialog(context, controller, isEntry, material);
    } catch (...) {
        failure = std::current_exception();
    }
    if (controller) {
        controller->dispose();
        controller->deleteLater();
    }
    if (!self) {
        co_return false;
    }
    m_operationDialogOpen = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (submitted && isLive()) {
        refreshInventoryWorkspaces();
    }
    co_return submitted;
}

void DesktopInventoryShellFeature::refreshInventoryWorkspaces()
{
    if (!isLive()) {
        return;
    }
    ignoringFailure(m_stock->refreshSummary());
    ignoringFailure(m_ledger->refreshLedgers());
}
