/*
 * Parses one material option from the service's JSON, rejecting it when a text field has the wrong
 * type.
 */
#include "features/inventory/inventory_material_option_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

InventoryMaterialOptionVo InventoryMaterialOptionVo::fromJson(const Json &map)
{
    const JsonFields fields(map, QStringLiteral("物料选项 %1 不是文本"), JsonFields::Failure::type);
    InventoryMaterialOptionVo option;
    option.materialId = readStringId(fields.value("materialId"));
    // Null becomes an empty string; a non-text value throws before any option is returned.
    option.materialName = fields.strictText("materialName").value_or(QString());
    option.unitName = fields.strictText("unitName").value_or(QString());
    option.materialType = fields.strictText("materialType").value_or(QString());
    option.standardPrice = fields.number("standardPrice");
    // Read like the kept fields, so a malformed option fails as a whole.
    fields.strictText("status");
    return option;
}
