/*
 * Converts one application line between the service's JSON and the form's value, with figures held
 * as decimals in between. The two directions are not mirror images: the returnable quantity is
 * read but not written, and empty ids and types are dropped on the way out.
 */
#include "features/material_issues/material_issue_item_bo.h"

#include "core/json_fields.h"

namespace {

void putText(Json &object, const char *key, const QString &text)
{
    object[key] = JsonText::toStd(text);
}

} // namespace

QString materialIssueNumberText(const Decimal &value)
{
    // Stripping makes equal values read alike: 2.50 and 2.5 both give "2.5".
    return value.stripTrailingZeros().toString();
}

MaterialIssueItemBo MaterialIssueItemBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    MaterialIssueItemBo item;
    item.issueItemId = fields.optionalText("issueItemId");
    item.materialId = fields.text("materialId");
    item.materialName = fields.text("materialName");
    item.unitName = fields.text("unitName");
    item.materialType = fields.optionalText("materialType");
    item.quantity = fields.number("quantity");
    item.unitPrice = fields.number("unitPrice");
    item.totalAmount = fields.number("totalAmount");
    item.remark = fields.optionalText("remark");
    // Checked before reading because the lenient reader would turn a missing value into 0, which
    // means that nothing may go back, not that the service did not say.
    if (!fields.value("availableReturnQuantity").is_null()) {
        item.availableReturnQuantity = fields.number("availableReturnQuantity");
    }
    return item;
}

Json MaterialIssueItemBo::toJson() const
{
    Json object = Json::object();
    // A line new to the application has no id, and an empty one is left out rather than sent as if
    // it were an id.
    if (issueItemId && !issueItemId->isEmpty()) {
        putText(object, "issueItemId", *issueItemId);
    }
    putText(object, "materialId", materialId);
    putText(object, "materialName", materialName);
    putText(object, "unitName", unitName);
    if (materialType && !materialType->isEmpty()) {
        putText(object, "materialType", *materialType);
    }
    // The three figures travel as JSON texts, not numbers, so no binary floating point comes
    // between the decimal and the service.
    putText(object, "quantity", materialIssueNumberText(quantity));
    putText(object, "unitPrice", materialIssueNumberText(unitPrice));
    putText(object, "totalAmount", materialIssueNumberText(totalAmount));
    if (remark) {
        putText(object, "remark", *remark);
    }
    return object;
}
