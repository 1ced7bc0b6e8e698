#pragma once

#include "features/inventory/desktop_inventory_summary.h"
#include "shell/forms/desktop_list_form_feature.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class AvInventoryRepositories;
class DesktopInventoryController;
class DesktopInventoryOperationController;
class DesktopProjectInventoryDashboardController;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;
struct DesktopInventoryLedgerPageInputs;
struct DesktopInventoryStockPageInputs;

// The inventory of one shell: the stock and the ledger destinations, each with its own lists and page
// context, the long-lived stock entry controller of the entry and consumption tabs, the av adapter
// (av shell only), one entry or consumption dialog at a time, and the refresh of both destinations
// after a movement was recorded (which the material issues ask for too).
class DesktopInventoryShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryShellFeature)

public:
    static inline const QString inventoryCode = QStringLiteral("inventory");
    static inline const QString ledgerCode = QStringLiteral("inventory_ledger_page");
    static inline const QString avInventoryCode = QStringLiteral("av_inventory");

    explicit DesktopInventoryShellFeature(DesktopShellState &state);

    // Registers the module and the pages of the five destinations.
    static void registerModule();

    bool handleEscape(DesktopDestination destination) override;
    // A destination the user may no longer enter lets go of what it loaded.
    void accessChanged() override;

    DesktopInventoryController *stock() const { return m_stock; }
    DesktopWorkspaceContextController *stockContext() const { return m_stockContext; }
    DesktopInventoryController *ledger() const { return m_ledger; }
    DesktopWorkspaceContextController *ledgerContext() const { return m_ledgerContext; }
    DesktopInventoryOperationController *entryController() const { return m_entry; }
    // None in a factory shell.
    AvInventoryRepositories *avInventory() const { return m_avInventory.get(); }
    // The in/out dashboard; none in a factory shell.
    DesktopProjectInventoryDashboardController *dashboard() const { return m_dashboard; }
    // The dashboard's page state; none in a factory shell.
    DesktopWorkspaceContextController *dashboardContext() const { return m_dashboardContext; }

    // What the pages are given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    DesktopInventoryStockPageInputs stockPageInputs(QWidget *anchor) const;
    DesktopInventoryLedgerPageInputs ledgerPageInputs() const;

    // In the factory domain always; in the av domain with "create" on "av_inventory".
    bool canWriteInventory() const;
    // The stock entry or consumption dialog, with the row's material fixed or a picker without one;
    // nothing unless the shell is current, the user may write and no such dialog is open.
    void openInventoryOperation(QWidget *context, std::optional<DesktopInventorySummary> row, bool isEntry);
    QCoro::Task<bool> runInventoryOperation(QWidget *context, std::optional<DesktopInventorySummary> row,
                                            bool isEntry);
    // While the shell is current: the stock summary and the ledger's rows read again.
    void refreshInventoryWorkspaces();

private:
    std::shared_ptr<AvInventoryRepositories> m_avInventory;
    DesktopInventoryController *m_stock = nullptr;
    DesktopWorkspaceContextController *m_stockContext = nullptr;
    DesktopInventoryController *m_ledger = nullptr;
    DesktopWorkspaceContextController *m_ledgerContext = nullptr;
    DesktopInventoryOperationController *m_entry = nullptr;
    DesktopProjectInventoryDashboardController *m_dashboard = nullptr;
    DesktopWorkspaceContextController *m_dashboardContext = nullptr;
    // accessChanged() runs again from the notifications of its own suspending.
    bool m_suspending = false;
};
