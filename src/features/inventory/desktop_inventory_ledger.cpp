/*
 * Flattens one API ledger row into the form that the screens and the export share, so that their
 * code needs no checks for absent names and no label lookups.
 */
#include "features/inventory/desktop_inventory_ledger.h"

#include "features/inventory/inventory_labels.h"

DesktopInventoryLedger DesktopInventoryLedger::fromRoot(const InventoryLedgerVo &root)
{
    DesktopInventoryLedger ledger;
    ledger.id = root.ledgerId;
    ledger.projectName = root.projectNameSnapshot.value_or(QString());
    ledger.clientName = root.clientNameSnapshot.value_or(QString());
    ledger.projectManagerName = root.projectManagerNameSnapshot.value_or(QString());
    ledger.materialName = root.materialName;
    ledger.unitName = root.unitName;
    ledger.operationCode = root.operationType;
    // "inbound" shows its label, and a code that has none shows as itself instead of a blank cell.
    // The raw operation code is kept beside the label; for the approval status only the label is
    // kept.
    ledger.operationLabel = InventoryLabels::operation(root.operationType).value_or(root.operationType);
    ledger.quantity = root.quantity;
    ledger.currentStock = root.currentStock;
    ledger.unitPrice = root.unitPrice;
    ledger.totalAmount = root.totalAmount;
    ledger.approvalLabel = InventoryLabels::approval(root.approveStatus).value_or(root.approveStatus);
    ledger.createByName = root.createByName;
    ledger.createTime = root.createTime;
    return ledger;
}
