#pragma once

#include "core/decimal.h"
#include "features/inventory/inventory_summary_vo.h"

#include <QtCore/QString>

// One stock row as the screens and the stock actions use it; the safe stock is not carried.
struct DesktopInventorySummary
{
    QString materialId;
    QString materialName;
    QString unitName;
    Decimal currentStock;
    Decimal unitPrice;
    Decimal stockAmount;
    // "shortage" or "normal".
    QString stockStatus;

    static DesktopInventorySummary fromRoot(const InventorySummaryVo &root);

    friend bool operator==(const DesktopInventorySummary &, const DesktopInventorySummary &) = default;
};
