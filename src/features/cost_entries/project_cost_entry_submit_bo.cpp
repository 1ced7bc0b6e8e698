#include "features/cost_entries/project_cost_entry_submit_bo.h"

#include "core/json_fields.h"

namespace {

bool hasText(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

void putTrimmed(Json &map, const char *key, const std::optional<QString> &value)
{
    if (hasText(value)) {
        map[key] = JsonText::toStd(value->trimmed());
    }
}

} // namespace

Json ProjectCostEntrySubmitBo::toJson() const
{
    Json map = Json::object();
    putTrimmed(map, "costEntryId", costEntryId);
    map["entryType"] = JsonText::toStd(costEntryTypeCode(entryType));
    if (entryType == CostEntryType::projectPayment) {
        putTrimmed(map, "projectId", projectId);
    }
    map["costType"] = JsonText::toStd(costType);
    map["costAmount"] = JsonText::toStd(costAmount);
    map["costDate"] = JsonText::toStd(costDate);
    map["paymentMethod"] = JsonText::toStd(costPaymentMethodCode(paymentMethod));
    putTrimmed(map, "supplierId", supplierId);
    putTrimmed(map, "supplierName", supplierName);
    map["payeeName"] = JsonText::toStd(payeeName);
    putTrimmed(map, "bankName", bankName);
    putTrimmed(map, "bankAccount", bankAccount);
    putTrimmed(map, "attachmentUrl", attachmentUrl);
    putTrimmed(map, "remark", remark);
    putTrimmed(map, "projectNo", projectNo);
    putTrimmed(map, "projectNameSnapshot", projectNameSnapshot);
    putTrimmed(map, "clientNameSnapshot", clientNameSnapshot);
    putTrimmed(map, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putTrimmed(map, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putTrimmed(map, "status", status);
    putTrimmed(map, "approveStatus", approveStatus);
    return map;
}

ProjectCostEntrySubmitBo ProjectCostEntrySubmitBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectCostEntrySubmitBo entry;
    entry.costEntryId = fields.optionalText("costEntryId");
    entry.peerProfileId = fields.optionalText("peerProfileId");
    entry.peerName = fields.optionalText("peerName");
    entry.entryType = costEntryTypeFromJson(fields.value("entryType"));
    entry.costType = fields.text("costType");
    entry.costAmount = fields.text("costAmount");
    entry.costDate = fields.text("costDate");
    entry.paymentMethod = costPaymentMethodFromJson(fields.value("paymentMethod"));
    entry.payeeName = fields.text("payeeName");
    entry.projectId = fields.optionalText("projectId");
    entry.supplierId = fields.optionalText("supplierId");
    entry.supplierName = fields.optionalText("supplierName");
    entry.bankName = fields.optionalText("bankName");
    entry.bankAccount = fields.optionalText("bankAccount");
    entry.attachmentUrl = fields.optionalText("attachmentUrl");
    entry.remark = fields.optionalText("remark");
    entry.projectNo = fields.optionalText("projectNo");
    entry.projectNameSnapshot = fields.optionalText("projectNameSnapshot");
    entry.clientNameSnapshot = fields.optionalText("clientNameSnapshot");
    entry.clientPrincipalSnapshot = fields.optionalText("clientPrincipalSnapshot");
    entry.projectManagerNameSnapshot = fields.optionalText("projectManagerNameSnapshot");
    entry.status = fields.optionalText("status");
    entry.approveStatus = fields.optionalText("approveStatus");
    return entry;
}
