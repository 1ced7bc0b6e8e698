#include "features/inventory/inventory_ledger_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

namespace {

// Null, a missing key, text that is no number and any other type read as 0.
Decimal readNumber(const Json &value)
{
    if (value.is_number()) {
        return Decimal::fromJson(value).value_or(Decimal());
    }
    if (value.is_string()) {
        return Decimal::parse(JsonText::toQString(value.get_ref<const std::string &>())).value_or(Decimal());
    }
    return Decimal();
}

} // namespace

InventoryLedgerVo InventoryLedgerVo::fromJson(const Json &map)
{
    const JsonFields fields(map, QStringLiteral("库存流水 %1 不是文本"), JsonFields::Failure::type);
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
    row.quantity = readNumber(fields.value("quantity"));
    row.currentStock = readNumber(fields.value("currentStock"));
    row.unitPrice = readNumber(fields.value("unitPrice"));
    row.totalAmount = readNumber(fields.value("totalAmount"));
    row.status = text("status");
    row.approveStatus = text("approveStatus");
    row.flowInstanceId = fields.strictText("flowInstanceId");
    row.createBy = readStringId(fields.value("createBy"));
    row.createByName = text("createByName");
    row.createTime = text("createTime");
    return row;
}
