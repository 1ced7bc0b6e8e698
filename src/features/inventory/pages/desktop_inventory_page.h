#pragma once

#include "core/decimal.h"
#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/desktop_inventory_summary.h"
#include "features/inventory/inventory_ledger_vo.h"
#include "features/inventory/inventory_summary_vo.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopApprovalDetailController;
class DesktopInventoryController;
class DesktopInventoryExport;
class DesktopInventoryLedgerListController;
class DesktopInventorySummaryListController;

// What both inventory pages take beside the shell's list inputs.
struct DesktopInventoryPageExtras
{
    // The destination's lists (shell-owned, outlives the page): the stock actions reload through it.
    DesktopInventoryController *inventory = nullptr;
    // The av shell's export over its adapter; the factory routes of the lists' repository without one.
    std::shared_ptr<DesktopInventoryExport> exporter;
};

// The stock destination's inputs: the summary list and the stock actions the shell offers (each
// none when not offered).
struct DesktopInventoryStockPageInputs
    : DesktopListPageInputs<DesktopInventorySummaryListController, InventorySummaryVo>,
      DesktopInventoryPageExtras
{
    // Open the stock entry or consumption form with the current row (none without one).
    std::function<void(std::optional<DesktopInventorySummary>)> onEntry;
    std::function<void(std::optional<DesktopInventorySummary>)> onConsume;
    // Set a material's stock to a target, or clear it (the av domain).
    std::function<QCoro::Task<void>(DesktopInventorySummary, Decimal)> onAdjustStock;
    std::function<QCoro::Task<void>(DesktopInventorySummary)> onClearStock;
};

// The ledger destination's inputs: the ledger list and the approval detail of its detail dialog.
struct DesktopInventoryLedgerPageInputs
    : DesktopListPageInputs<DesktopInventoryLedgerListController, InventoryLedgerVo>,
      DesktopInventoryPageExtras
{
    // Shell-owned, outlives the page; none shows the detail without its approval.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // Whether the approval section offers comments (the domain decides).
    bool allowsComments = false;
};

using DesktopInventoryStockPageBase =
    DesktopListPageOf<DesktopInventoryStockPageInputs, DesktopInventorySummaryListController>;

// The stock of every material: six fixed columns, a click marks a row or clears the mark, the entry
// and consumption buttons (with a loaded summary and their opener), in the av domain "修改库存" and
// "清零库存" on the marked row, refresh and the ledger export ("下载").
class DesktopInventoryStockPage final : public DesktopInventoryStockPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryStockPage)

public:
    explicit DesktopInventoryStockPage(DesktopInventoryStockPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInventoryStockPage() override;

    // The marked stock row while it is loaded.
    std::optional<DesktopInventorySummary> selectedSummary() const;

    // The av actions on the marked row: the dialogs, the action, then the reloads.
    QCoro::Task<void> adjustSelected();
    QCoro::Task<void> clearSelected();

private:
    // The definition's actions reach the page through its binding once the page exists.
    static QPointer<DesktopInventoryStockPage> pageOf(const Bound &binding);
    static DesktopListPageDefinition definitionOf(const Bound &binding);
    static QCoro::Task<void> runAdjust(QPointer<DesktopInventoryStockPage> self);
    static QCoro::Task<void> runClear(QPointer<DesktopInventoryStockPage> self);
};

// The stock ledger: "库存流水" with its filters (the time scope applies at once, the rest on search),
// thirteen sortable and configurable columns, the material link opening the detail, refresh, the
// export ("下载") and the find shortcut.
class DesktopInventoryLedgerPage final
    : public DesktopListPageOf<DesktopInventoryLedgerPageInputs, DesktopInventoryLedgerListController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryLedgerPage)

public:
    explicit DesktopInventoryLedgerPage(DesktopInventoryLedgerPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInventoryLedgerPage() override;

private:
    static DesktopListPageDefinition definitionOf(const Bound &binding);
};
