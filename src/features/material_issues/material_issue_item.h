#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One line of a stored warehouse-out or warehouse-in application. Amounts are kept as the service
// sends them; nothing is trimmed. The optional texts are absent when missing, null or empty.
struct MaterialIssueItem
{
    QString materialName;
    std::optional<QString> unitName;
    // "reusable" or "consumable".
    std::optional<QString> materialType;
    // What may still go back to the warehouse (warehouse-in lines).
    std::optional<QString> availableReturnQuantity;
    // "0" when the service sends none, as are the price and amount.
    QString quantity;
    QString unitPrice;
    QString totalAmount;
    std::optional<QString> remark;

    static MaterialIssueItem fromJson(const Json &map);

    // "复用品", "消耗品", another type itself, empty text without a type.
    QString materialTypeLabel() const;

    friend bool operator==(const MaterialIssueItem &, const MaterialIssueItem &) = default;
};

// "复用品" for "reusable", "消耗品" for "consumable", any other code itself (the empty text for none):
// how the returnable materials and the stored lines name a material type.
QString materialIssueTypeLabel(const QString &materialType);
