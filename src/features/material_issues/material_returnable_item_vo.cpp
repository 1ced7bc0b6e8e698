/*
 * Reads one returnable material leniently and labels its type through the function the stored
 * lines use, so both show the same words.
 */
#include "features/material_issues/material_returnable_item_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"
#include "features/material_issues/material_issue_item.h"

MaterialReturnableItemVo MaterialReturnableItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    MaterialReturnableItemVo item;
    item.materialId = readStringId(fields.value("materialId"));
    item.materialName = fields.text("materialName");
    item.unitName = fields.text("unitName");
    item.materialType = fields.text("materialType");
    // A missing quantity reads as 0, the same as nothing left to return.
    item.availableReturnQuantity = fields.number("availableReturnQuantity");
    item.unitPrice = fields.number("unitPrice");
    return item;
}

QString MaterialReturnableItemVo::materialTypeLabel() const
{
    return materialIssueTypeLabel(materialType);
}
