/*
 * Reads one selectable material strictly: a text field of the wrong JSON type fails the read,
 * while null or missing ones become empty.
 */
#include "features/material_issues/material_option_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

MaterialOptionVo MaterialOptionVo::fromJson(const Json &map)
{
    const JsonFields fields(map, QStringLiteral("物料选项字段 %1 格式异常"), JsonFields::Failure::type);
    MaterialOptionVo option;
    option.materialId = readStringId(fields.value("materialId"));
    option.materialName = fields.strictText("materialName").value_or(QString());
    option.unitName = fields.strictText("unitName").value_or(QString());
    option.materialType = fields.strictText("materialType").value_or(QString());
    option.standardPrice = fields.number("standardPrice");
    option.safeStock = fields.number("safeStock");
    // Read only for the check, with the results dropped: a number in "status" fails the whole
    // option although the option does not keep that field.
    fields.strictText("status");
    fields.strictText("remark");
    return option;
}
