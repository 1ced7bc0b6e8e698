#pragma once

#include "features/inventory/desktop_inventory_ledger.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QPointer>

class DesktopApprovalDetailController;
class DesktopInventoryLedgerListController;
class QWidget;

// The body of the ledger detail: "物料快照" (material and unit), then "录入信息" for an entry or
// "消耗信息" otherwise (operation, quantity, unit price and "录入总价" or "消耗总价", two decimals),
// each value a read-only box showing "-" when empty; the approval part below, when given.
QWidget *buildDesktopInventoryLedgerDetailContent(const DesktopInventoryLedger &ledger,
                                                  QWidget *approvalPart);

// Reads the approval of a ledger row into the shared approval detail: only a row that entered a
// workflow (a non-blank instance id) has one; comments only where the domain offers them.
void loadDesktopInventoryLedgerApproval(QPointer<DesktopApprovalDetailController> approval,
                                        const InventoryLedgerVo &row, bool allowsComments);

// The ledger list's detail dialog "库存流水详情" (720 × 692): the row the list controller read again,
// and, for a row with a workflow, the shared approval section over the shell's approval detail, whose
// "重试流程" reads the history again. Closing the dialog drops a detail still loading.
DesktopListPageDefinition::Detail
desktopInventoryLedgerDetailDefinition(QPointer<DesktopInventoryLedgerListController> controller,
                                       QPointer<DesktopApprovalDetailController> approval,
                                       bool allowsComments);
