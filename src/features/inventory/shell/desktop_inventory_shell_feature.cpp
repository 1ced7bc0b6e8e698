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
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

#include <QtCore/QScopedValueRollback>

namespace {

using D = DesktopDestination;

DesktopInventoryShellFeature *inventoryFeatureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopInventoryShellFeature>() : nullptr;
}

QWidget *createStockPage(const DesktopDestinationPageRequest &request)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new DesktopInventoryStockPage(feature->stockPageInputs(nullptr));
    page->setInputs(feature->stockPageInputs(page));
    return page;
}

void refreshStockPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    if (auto *page = qobject_cast<DesktopInventoryStockPage *>(widget); page && feature) {
        page->setInputs(feature->stockPageInputs(page));
    }
}

QWidget *createLedgerPage(const DesktopDestinationPageRequest &request)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    return feature ? new DesktopInventoryLedgerPage(feature->ledgerPageInputs()) : nullptr;
}

void refreshLedgerPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopInventoryShellFeature *feature = inventoryFeatureOf(request);
    if (auto *page = qobject_cast<DesktopInventoryLedgerPage *>(widget); page && feature) {
        page->setInputs(feature->ledgerPageInputs());
    }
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

QWidget *createEntryTab(const DesktopDestinationPageRequest &request)
{
    return createOperationTab(request, DesktopInventoryOperationKind::entry);
}

QWidget *createConsumeTab(const DesktopDestinationPageRequest &request)
{
    return createOperationTab(request, DesktopInventoryOperationKind::consume);
}

} // namespace

DesktopInventoryShellFeature::DesktopInventoryShellFeature(DesktopShellState &state)
    : m_state(&state)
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
        const auto never = [] { return false; };
        AvProjectManagementRights readOnly;
        readOnly.canDeleteProjects = never;
        readOnly.canDeleteSettlements = never;
        readOnly.canDeleteCostEntries = never;
        readOnly.canDeleteInvoices = never;
        readOnly.canDeleteReimbursements = never;
        auto projects = std::make_shared<AvProjectManagementRepositories>(std::move(readOnly), state.scope(),
                                                                          SessionRegistryHolder::instance());
        m_dashboard = new DesktopProjectInventoryDashboardController(
            std::make_shared<const DesktopProjectInventoryDashboardRepository>(std::move(projects)), this);
        connect(m_dashboard, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
        m_dashboardContext = new DesktopWorkspaceContextController(this);
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        repository = std::make_shared<InventoryRepository>(
            std::make_shared<InventoryApi>(ApiOperations::of(state.client(), state.scope())));
    }
    m_stock = new DesktopInventoryController(repository, this);
    connect(m_stock, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_stockContext = new DesktopWorkspaceContextController(this);
    m_ledger = new DesktopInventoryController(repository, this);
    connect(m_ledger, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_ledgerContext = new DesktopWorkspaceContextController(this);
    m_entry = new DesktopInventoryOperationController(repository, this);
    connect(m_entry, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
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

    const QStringList counterparts{avInventoryCode};
    DesktopDestinationPageFactory stock;
    stock.create = &createStockPage;
    stock.refresh = &refreshStockPage;
    stock.padded = false;
    stock.avCounterparts = counterparts;
    DesktopDestinationPages::registerPage(D::inventory, std::move(stock));

    DesktopDestinationPageFactory ledger;
    ledger.create = &createLedgerPage;
    ledger.refresh = &refreshLedgerPage;
    ledger.padded = false;
    ledger.avCounterparts = counterparts;
    DesktopDestinationPages::registerPage(D::inventoryLedger, std::move(ledger));

    DesktopDestinationPageFactory dashboard;
    dashboard.create = &createDashboardPage;
    dashboard.padded = false;
    dashboard.avOnly = true;
    DesktopDestinationPages::registerPage(D::projectInventoryDashboard, std::move(dashboard));

    DesktopDestinationPageFactory entry;
    entry.create = &createEntryTab;
    entry.padded = false;
    DesktopDestinationPages::registerPage(D::inventoryEntry, std::move(entry));

    DesktopDestinationPageFactory consume;
    consume.create = &createConsumeTab;
    consume.padded = false;
    DesktopDestinationPages::registerPage(D::inventoryConsume, std::move(consume));
}

void DesktopInventoryShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    for (auto [controller, context] :
         {std::pair<ChangeNotifier *, DesktopWorkspaceContextController *>{m_stock, m_stockContext},
          {m_ledger, m_ledgerContext}}) {
        disconnect(controller, nullptr, m_state, nullptr);
        controller->dispose();
        context->dispose();
    }
    disconnect(m_entry, nullptr, m_state, nullptr);
    m_entry->dispose();
    if (m_dashboard) {
        disconnect(m_dashboard, nullptr, m_state, nullptr);
        m_dashboard->dispose();
        m_dashboardContext->dispose();
    }
}

bool DesktopInventoryShellFeature::live() const
{
    return m_state && !m_disposed && m_state->isCurrent();
}

bool DesktopInventoryShellFeature::currentAndAllowed(const QString &code, int action) const
{
    if (!live()) {
        return false;
    }
    const QString feature = m_state->callbacks().domainFeature(code);
    return m_state->callbacks().actionCheck(feature, DesktopFeatureAction(action))();
}

bool DesktopInventoryShellFeature::canWriteInventory() const
{
    if (!m_state || m_disposed) {
        return false;
    }
    if (!m_state->isAv()) {
        return true;
    }
    return m_state->callbacks().actionCheck(avInventoryCode, DesktopFeatureAction::create)();
}

void DesktopInventoryShellFeature::accessChanged()
{
    if (!live() || m_suspending) {
        return;
    }
    // Suspending notifies, and the shell asks again on every change: only a list that holds something.
    const QScopedValueRollback<bool> suspending(m_suspending, true);
    const DesktopShellAccessCallbacks &callbacks = m_state->callbacks();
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
    if (!live() || (destination != D::inventoryEntry && destination != D::inventoryConsume)) {
        return false;
    }
    if (!m_entry->isSubmitting()) {
        m_state->closeActiveWorkspace();
    }
    return true;
}

DesktopInventoryStockPageInputs DesktopInventoryShellFeature::stockPageInputs(QWidget *anchor) const
{
    DesktopInventoryStockPageInputs inputs;
    inputs.controller = m_stock->summaryList();
    inputs.context = m_stockContext;
    inputs.inventory = m_stock;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.mayExport = currentAndAllowed(inventoryCode, int(DesktopFeatureAction::export_));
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
        const DesktopShellAccessCallbacks &callbacks = m_state->callbacks();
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
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.mayExport = currentAndAllowed(ledgerCode, int(DesktopFeatureAction::export_));
    if (m_avInventory) {
        inputs.exporter = m_avInventory->exporter();
    }
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    // The av service keeps the approval comments of a movement; the factory one shows the history.
    inputs.allowsComments = m_state->isAv();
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
    if (!live() || !canWriteInventory() || m_operationDialogOpen) {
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
    if (submitted && live()) {
        refreshInventoryWorkspaces();
    }
    co_return submitted;
}

void DesktopInventoryShellFeature::refreshInventoryWorkspaces()
{
    if (!live()) {
        return;
    }
    ignoringFailure(m_stock->refreshSummary());
    ignoringFailure(m_ledger->refreshLedgers());
}
