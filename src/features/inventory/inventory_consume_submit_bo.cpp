/*
 * Builds the JSON body that InventoryApi::submit() posts, writing each key even when its text is
 * empty.
 */
#include "features/inventory/inventory_consume_submit_bo.h"

#include "core/json_fields.h"

Json InventoryConsumeSubmitBo::toJson() const
{
    Json body = Json::object();
    body["materialId"] = JsonText::toStd(materialId);
    body["materialName"] = JsonText::toStd(materialName);
    body["unitName"] = JsonText::toStd(unitName);
    body["operationType"] = JsonText::toStd(operationType);
    body["refBillNo"] = JsonText::toStd(refBillNo);
    body["quantity"] = decimalJsonNumber(quantity);
    body["unitPrice"] = decimalJsonNumber(unitPrice);
    // The total is sent as the caller set it; it is not worked out here from quantity and unit
    // price.
    body["totalAmount"] = decimalJsonNumber(totalAmount);
    return body;
}
