#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

// One material the stock entry form offers.
struct InventoryMaterialOptionVo
{
    QString materialId;
    QString materialName;
    QString unitName;
    // The service's material type code.
    QString materialType;
    Decimal standardPrice;

    // A text member ("status" too, which is read but not kept) holding anything but a text or null
    // throws TypeError; numbers that cannot be read are 0.
    static InventoryMaterialOptionVo fromJson(const Json &map);

    friend bool operator==(const InventoryMaterialOptionVo &, const InventoryMaterialOptionVo &) = default;
};
