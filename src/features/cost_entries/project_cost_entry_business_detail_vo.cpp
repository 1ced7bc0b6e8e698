/*
 * Reads one stored cost entry from a JSON map into a flat record of texts, each key being the name
 * of the member it fills.
 */
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

ProjectCostEntryBusinessDetailVo ProjectCostEntryBusinessDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    // Trimming at this single point lets later code test for blank with isEmpty() alone; a value
    // of spaces ends up as the empty text.
    const auto text = [&fields](const char *key) { return fields.text(key).trimmed(); };
    ProjectCostEntryBusinessDetailVo entry;
    // The id stays optional, so a missing one can be told from a text, which the other fields do
    // not allow.
    entry.costEntryId = readOptionalStringId(fields.value("costEntryId"));
    entry.projectNameSnapshot = text("projectNameSnapshot");
    entry.clientNameSnapshot = text("clientNameSnapshot");
    entry.clientPrincipalSnapshot = text("clientPrincipalSnapshot");
    entry.projectManagerNameSnapshot = text("projectManagerNameSnapshot");
    entry.entryType = text("entryType");
    entry.costType = text("costType");
    entry.costTypeName = text("costTypeName");
    // The amount stays text, so no conversion to a number can alter its digits here.
    entry.costAmount = text("costAmount");
    entry.costDate = text("costDate");
    entry.paymentMethod = text("paymentMethod");
    entry.supplierName = text("supplierName");
    entry.payeeName = text("payeeName");
    entry.bankName = text("bankName");
    entry.bankAccount = text("bankAccount");
    entry.paymentStatus = text("paymentStatus");
    entry.attachmentUrl = text("attachmentUrl");
    entry.status = text("status");
    entry.approveStatus = text("approveStatus");
    entry.createByName = text("createByName");
    entry.remark = text("remark");
    entry.createTime = text("createTime");
    return entry;
}
