#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

// The stock of one material.
struct InventorySummaryVo
{
    QString materialId;
    QString materialName;
    QString unitName;
    Decimal currentStock;
    Decimal unitPrice;
    Decimal safeStock;
    Decimal stockAmount;
    // "shortage" or "normal".
    QString stockStatus;

    // A text member holding anything but a text or null throws TypeError; numbers that cannot be
    // read are 0.
    static InventorySummaryVo fromJson(const Json &map);

    friend bool operator==(const InventorySummaryVo &, const InventorySummaryVo &) = default;
};
