#pragma once

#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/desktop_inventory_summary.h"
#include "kit/list/desktop_list_column_table.h"

#include <QtCore/QString>

// The columns and cells of both inventory pages, apart from any widget. The ledger's table is also its
// sort rule and its workbook: the workbook writes each column's text as read (an unnamed material and
// missing snapshots empty), the approval status before the creation time.
namespace DesktopInventoryPageColumns {

DesktopListColumnTable<DesktopInventorySummary> stock();
// The ledger's thirteen data columns in table order; all but the claimant sort.
const DesktopListColumnTable<DesktopInventoryLedger> &ledger();
// "库存预警" for "shortage", "正常" for "normal", any other code itself.
QString stockStatusLabel(const QString &code);
// The material's name, "未命名物料" for none.
QString materialNameOf(const QString &name);

} // namespace DesktopInventoryPageColumns
