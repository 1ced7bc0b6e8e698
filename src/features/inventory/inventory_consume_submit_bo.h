#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

// The body of a manual stock entry or consumption.
struct InventoryConsumeSubmitBo
{
    QString materialId;
    QString materialName;
    QString unitName;
    // "inbound" for an entry, "outbound" for a consumption.
    QString operationType;
    // The desktop form sends the empty text.
    QString refBillNo;
    Decimal quantity;
    Decimal unitPrice;
    Decimal totalAmount;

    // Exactly the eight keys in the service's order; the numbers as JSON numbers (integers when
    // whole).
    Json toJson() const;

    friend bool operator==(const InventoryConsumeSubmitBo &, const InventoryConsumeSubmitBo &) = default;
};
