#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

// A material that an outbound application may issue.
struct MaterialOptionVo
{
    QString materialId;
    QString materialName;
    QString unitName;
    // "reusable", "consumable" or another code; empty when the service sends none.
    QString materialType;
    // The price per unit an outbound line takes.
    Decimal standardPrice;
    // The safety stock level.
    Decimal safeStock;

    // The texts ("status" and "remark", not kept, included) must be texts, null or missing, else
    // TypeError; the numbers go through the lenient reader.
    static MaterialOptionVo fromJson(const Json &map);

    friend bool operator==(const MaterialOptionVo &, const MaterialOptionVo &) = default;
};
