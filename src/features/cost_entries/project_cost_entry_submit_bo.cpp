/*
 * Converts a cost entry between the struct the form holds and the JSON object exchanged with the
 * service. The two directions are not mirror images: fromJson also reads the peer fields and takes
 * projectId for any entry type, while toJson writes a narrower set of keys.
 */
#include "features/cost_entries/project_cost_entry_submit_bo.h"

#include "core/json_fields.h"

Json ProjectCostEntrySubmitBo::toJson() const
{
    Json map = Json::object();
    // An entry without an id leaves this key out, so a new entry's payload names no record.
    putTrimmedText(map, "costEntryId", costEntryId);
    map["entryType"] = JsonText::toStd(costEntryTypeCode(entryType));
    // The entry type decides, not the presence of an id: an entry switched away from project
    // payment may still hold projectId "7", and it stays out of the payload. The snapshot texts
    // below have no such condition.
    if (entryType == CostEntryType::projectPayment) {
        putTrimmedText(map, "projectId", projectId);
    }
    // Assigned directly instead of through putTrimmedText, so the key is there even for an empty
    // text and surrounding spaces would be sent along.
    map["costType"] = JsonText::toStd(costType);
    map["costAmount"] = JsonText::toStd(costAmount);
    map["costDate"] = JsonText::toStd(costDate);
    map["paymentMethod"] = JsonText::toStd(costPaymentMethodCode(paymentMethod));
    putTrimmedText(map, "supplierId", supplierId);
    putTrimmedText(map, "supplierName", supplierName);
    map["payeeName"] = JsonText::toStd(payeeName);
    putTrimmedText(map, "bankName", bankName);
    putTrimmedText(map, "bankAccount", bankAccount);
    putTrimmedText(map, "attachmentUrl", attachmentUrl);
    putTrimmedText(map, "remark", remark);
    putTrimmedText(map, "projectNo", projectNo);
    putTrimmedText(map, "projectNameSnapshot", projectNameSnapshot);
    putTrimmedText(map, "clientNameSnapshot", clientNameSnapshot);
    putTrimmedText(map, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putTrimmedText(map, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putTrimmedText(map, "status", status);
    putTrimmedText(map, "approveStatus", approveStatus);
    return map;
}

ProjectCostEntrySubmitBo ProjectCostEntrySubmitBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectCostEntrySubmitBo entry;
    entry.costEntryId = fields.optionalText("costEntryId");
    entry.peerProfileId = fields.optionalText("peerProfileId");
    entry.peerName = fields.optionalText("peerName");
    // The received code becomes an enum value here and its text is not kept; toJson later writes
    // the code of that value.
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
