/*
 * Parses a ledger row from the service's JSON, using one reader for texts, one for numbers and
 * separate helpers for ids. Null is kept as nullopt in the optional members but becomes an empty
 * string in the plain ones.
 */
#include "features/inventory/inventory_ledger_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

InventoryLedgerVo InventoryLedgerVo::fromJson(const Json &map)
{
    const JsonFields fields(map, QStringLiteral("库存流水 %1 不是文本"), JsonFields::Failure::type);
    // Shorthand for the plain text members: null turns into an empty string, while a wrong type
    // still throws.
    const auto text = [&fields](const char *key) { return fields.strictText(key).value_or(QString()); };
    InventoryLedgerVo row;
    row.ledgerId = readStringId(fields.value("ledgerId"));
    row.materialId = readStringId(fields.value("materialId"));
    row.materialName = text("materialName");
    row.unitName = text("unitName");
    row.projectId = readOptionalStringId(fields.value("projectId"));
    row.projectNo = fields.strictText("projectNo");
    row.projectNameSnapshot = fields.strictText("projectNameSnapshot");
    row.clientNameSnapshot = fields.strictText("clientNameSnapshot");
    row.clientPrincipalSnapshot = fields.strictText("clientPrincipalSnapshot");
    row.projectManagerId = readOptionalStringId(fields.value("projectManagerId"));
    row.projectManagerNameSnapshot = fields.strictText("projectManagerNameSnapshot");
    row.operationType = text("operationType");
    row.refBillNo = text("refBillNo");
    row.quantity = fields.number("quantity");
    row.currentStock = fields.number("currentStock");
    row.unitPrice = fields.number("unitPrice");
    row.totalAmount = fields.number("totalAmount");
    row.status = text("status");
    row.approveStatus = text("approveStatus");
    // Read as strict text, not through the id helpers, so a numeric value here throws.
    row.flowInstanceId = fields.strictText("flowInstanceId");
    row.createBy = readStringId(fields.value("createBy"));
    row.createByName = text("createByName");
    row.createTime = text("createTime");
    // Reached only when every text passed, so callers never see a half-filled row.
    return row;
}
