/*
 * Reads one settlement object from JSON into plain text fields. The settlement's fromJson wraps
 * the map in JsonFields, passes each text through trimmedText and hands the objects of its bonus
 * array to the bonus line's own fromJson. Amounts, rates, dates and status codes stay text:
 * nothing is parsed, rounded or checked here, so whoever calculates with them must convert them
 * first.
 */
#include "features/settlements/project_settlement_business_detail_vo.h"

#include "core/json_fields.h"

namespace {

// The one place where texts are trimmed, so both readers treat blanks alike: " 300 " becomes
// "300", and a value of blanks only ends up as empty as an absent one.
QString trimmedText(const JsonFields &fields, const char *key)
{
    return fields.text(key).trimmed();
}

} // namespace

ProjectSettlementBonusDetailVo ProjectSettlementBonusDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectSettlementBonusDetailVo line;
    line.userName = trimmedText(fields, "userName");
    line.deptName = trimmedText(fields, "deptName");
    line.bonusAmount = trimmedText(fields, "bonusAmount");
    return line;
}

ProjectSettlementBusinessDetailVo ProjectSettlementBusinessDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectSettlementBusinessDetailVo settlement;
    settlement.projectNameSnapshot = trimmedText(fields, "projectNameSnapshot");
    settlement.clientNameSnapshot = trimmedText(fields, "clientNameSnapshot");
    settlement.clientPrincipalSnapshot = trimmedText(fields, "clientPrincipalSnapshot");
    settlement.projectManagerNameSnapshot = trimmedText(fields, "projectManagerNameSnapshot");
    settlement.settlementDate = trimmedText(fields, "settlementDate");
    settlement.finalReceivableAmount = trimmedText(fields, "finalReceivableAmount");
    settlement.totalCostAmount = trimmedText(fields, "totalCostAmount");
    settlement.laborCost = trimmedText(fields, "laborCost");
    settlement.materialCost = trimmedText(fields, "materialCost");
    settlement.laborAttachmentUrl = trimmedText(fields, "laborAttachmentUrl");
    settlement.materialAttachmentUrl = trimmedText(fields, "materialAttachmentUrl");
    settlement.otherAttachmentUrl = trimmedText(fields, "otherAttachmentUrl");
    settlement.paymentAmount = trimmedText(fields, "paymentAmount");
    settlement.reimbursementAmount = trimmedText(fields, "reimbursementAmount");
    settlement.otherCost = trimmedText(fields, "otherCost");
    settlement.costEntryAmount = trimmedText(fields, "costEntryAmount");
    settlement.allocatedCost = trimmedText(fields, "allocatedCost");
    settlement.profitAmount = trimmedText(fields, "profitAmount");
    settlement.bonusRate = trimmedText(fields, "bonusRate");
    settlement.bonusAmount = trimmedText(fields, "bonusAmount");
    // A missing or non-array value leaves bonusItems empty instead of failing the whole
    // settlement.
    const Json &items = fields.value("bonusItems");
    if (items.is_array()) {
        for (const Json &item : items) {
            // Elements that are not objects are skipped, so the list can be shorter than the
            // array: [{"userName":"A"}, null, 5] gives one line.
            if (item.is_object()) {
                settlement.bonusItems.append(ProjectSettlementBonusDetailVo::fromJson(item));
            }
        }
    }
    settlement.status = trimmedText(fields, "status");
    settlement.approveStatus = trimmedText(fields, "approveStatus");
    settlement.remark = trimmedText(fields, "remark");
    settlement.createTime = trimmedText(fields, "createTime");
    return settlement;
}
