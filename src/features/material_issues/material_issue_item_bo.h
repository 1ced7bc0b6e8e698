#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One line of a material issue application as the forms send it and the edit form loads it.
struct MaterialIssueItemBo
{
    // Absent for a line the application does not hold yet.
    std::optional<QString> issueItemId;
    QString materialId;
    QString materialName;
    QString unitName;
    // "reusable", "consumable" or another code.
    std::optional<QString> materialType;
    Decimal quantity;
    Decimal unitPrice;
    Decimal totalAmount;
    std::optional<QString> remark;
    // What the project could still return, as the service reported it with the stored line: kept
    // through an edit, never sent.
    std::optional<Decimal> availableReturnQuantity;

    // Numbers through the lenient reader (0 when missing or unreadable).
    static MaterialIssueItemBo fromJson(const Json &map);
    // The amounts as their canonical decimal text ("3", "2.5"); "issueItemId" and "materialType" only
    // when not empty, "remark" whenever present.
    Json toJson() const;

    friend bool operator==(const MaterialIssueItemBo &, const MaterialIssueItemBo &) = default;
};

// A quantity or amount as the factory routes take it: the fewest fraction digits, a whole value
// without a fraction ("3", "2.5", never "-0").
QString materialIssueNumberText(const Decimal &value);
