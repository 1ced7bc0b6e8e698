/*
 * Copies a stock record from the repository into the row the screens use.
 */
#include "features/inventory/desktop_inventory_summary.h"

DesktopInventorySummary DesktopInventorySummary::fromRoot(const InventorySummaryVo &root)
{
    // Filled by position, so the order must follow the struct's declaration; swapped neighbours of
    // equal type would still compile.
    return {root.materialId, root.materialName, root.unitName,   root.currentStock,
            root.unitPrice,  root.stockAmount,  root.stockStatus};
}
