#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

// A material a project can return to stock.
struct MaterialReturnableItemVo
{
    QString materialId;
    QString materialName;
    QString unitName;
    QString materialType;
    // The most that may still be returned.
    Decimal availableReturnQuantity;
    // The price an inbound line takes.
    Decimal unitPrice;

    // Texts empty when missing or null; numbers through the lenient reader.
    static MaterialReturnableItemVo fromJson(const Json &map);

    // "复用品", "消耗品", another code itself, empty without one.
    QString materialTypeLabel() const;

    friend bool operator==(const MaterialReturnableItemVo &, const MaterialReturnableItemVo &) = default;
};
