/*
 * Reads one stored line and names its material type. Figures stay texts here, so they reach the
 * display code as the service wrote them.
 */
#include "features/material_issues/material_issue_item.h"

#include "core/json_fields.h"

MaterialIssueItem MaterialIssueItem::fromJson(const Json &map)
{
    const JsonFields fields(map);
    MaterialIssueItem item;
    item.materialName = fields.text("materialName");
    item.unitName = fields.nonEmptyText("unitName");
    item.materialType = fields.nonEmptyText("materialType");
    item.availableReturnQuantity = fields.nonEmptyText("availableReturnQuantity");
    // These three fall back to "0" so that the display code can format them without asking whether
    // they exist, unlike the returnable quantity, whose absence is kept.
    item.quantity = fields.optionalText("quantity").value_or(QStringLiteral("0"));
    item.unitPrice = fields.optionalText("unitPrice").value_or(QStringLiteral("0"));
    item.totalAmount = fields.optionalText("totalAmount").value_or(QStringLiteral("0"));
    item.remark = fields.nonEmptyText("remark");
    return item;
}

QString MaterialIssueItem::materialTypeLabel() const
{
    return materialIssueTypeLabel(materialType.value_or(QString()));
}

QString materialIssueTypeLabel(const QString &materialType)
{
    if (materialType == QLatin1String("reusable")) {
        return QStringLiteral("复用品");
    }
    if (materialType == QLatin1String("consumable")) {
        return QStringLiteral("消耗品");
    }
    // An unknown code is shown as it is, so a type added by the service stays visible.
    return materialType;
}
