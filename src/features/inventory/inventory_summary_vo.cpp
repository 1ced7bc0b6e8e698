/*
 * Reads one stock row from a JSON object, with one JsonFields reader for the texts and numbers and
 * readStringId for the id.
 */
#include "features/inventory/inventory_summary_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

InventorySummaryVo InventorySummaryVo::fromJson(const Json &map)
{
    const JsonFields fields(map, QStringLiteral("库存余量 %1 不是文本"), JsonFields::Failure::type);
    InventorySummaryVo row;
    row.materialId = readStringId(fields.value("materialId"));
    // No text gives an empty string, so users of the row have no optional to unwrap.
    row.materialName = fields.strictText("materialName").value_or(QString());
    row.unitName = fields.strictText("unitName").value_or(QString());
    row.currentStock = fields.number("currentStock");
    row.unitPrice = fields.number("unitPrice");
    row.safeStock = fields.number("safeStock");
    row.stockAmount = fields.number("stockAmount");
    row.stockStatus = fields.strictText("stockStatus").value_or(QString());
    return row;
}
