/*
 * Reads the service's JSON for projects, cost details and ratio parameters into plain records.
 * Each reader wraps the map in a JsonFields with its own error text and copies the keys one by
 * one. Texts are strict and may fail the whole read, whereas amounts are read leniently. A caller
 * therefore gets either a complete record or an error, with missing texts left empty.
 */
#include "features/settlements/settlement_records.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/time/service_date_time.h"

namespace {

// The %1 is left open here; each reader hands its message to JsonFields along with the map.
const QString projectMalformed = QStringLiteral("项目数据格式错误：%1");
const QString costDetailMalformed = QStringLiteral("成本明细数据格式错误：%1");
const QString ratioMalformed = QStringLiteral("比例参数数据格式错误：%1");

// The fallback covers a missing text alone. A value of another kind already fails inside
// strictText, so it does not turn into an empty text unnoticed.
QString requiredText(const JsonFields &fields, const char *key)
{
    return fields.strictText(key).value_or(QString());
}

} // namespace

SettlementProjectVo SettlementProjectVo::fromJson(const Json &map)
{
    const JsonFields fields(map, projectMalformed);
    SettlementProjectVo project;
    // Ids are handed over as raw values to readStringId, so the strict text rule does not apply to
    // them.
    project.projectId = readStringId(fields.value("projectId"));
    project.projectNo = requiredText(fields, "projectNo");
    project.projectName = requiredText(fields, "projectName");
    project.clientName = requiredText(fields, "clientName");
    project.clientPrincipal = requiredText(fields, "clientPrincipal");
    project.projectManagerId = readStringId(fields.value("projectManagerId"));
    project.projectManagerName = requiredText(fields, "projectManagerName");
    // These reads do not fail, so a bad figure is not reported as malformed data.
    project.laborCost = fields.number("laborCost");
    project.materialCost = fields.number("materialCost");
    project.paymentAmount = fields.number("paymentAmount");
    project.reimbursementAmount = fields.number("reimbursementAmount");
    project.costEntryAmount = fields.number("costEntryAmount");
    return project;
}

CostDetailVo CostDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map, costDetailMalformed);
    CostDetailVo detail;
    detail.costType = requiredText(fields, "costType");
    detail.costTypeName = requiredText(fields, "costTypeName");
    detail.sourceId = readStringId(fields.value("sourceId"));
    detail.sourceBillNo = requiredText(fields, "sourceBillNo");
    detail.sourceTypeName = requiredText(fields, "sourceTypeName");
    detail.sourceTitle = requiredText(fields, "sourceTitle");
    detail.createBy = readStringId(fields.value("createBy"));
    detail.createByName = requiredText(fields, "createByName");
    // Two levels of strictness: a value that is no text fails the read, while a text that is no
    // date leaves the field empty. The validity test keeps an invalid QDateTime out of the
    // optional, so callers need only ask whether it is set.
    if (const std::optional<QString> date = fields.strictText("sourceDate")) {
        const QDateTime parsed = readServiceDateTime(date->trimmed());
        if (parsed.isValid()) {
            detail.sourceDate = parsed;
        }
    }
    detail.amount = fields.number("amount");
    detail.status = requiredText(fields, "status");
    detail.approveStatus = requiredText(fields, "approveStatus");
    // Stays optional, unlike the other texts, so a missing remark can be told from an empty one.
    detail.remark = fields.strictText("remark");
    return detail;
}

// The status is copied without being judged, so choosing which ratios to offer is left to the
// caller.
RatioVo RatioVo::fromJson(const Json &map)
{
    const JsonFields fields(map, ratioMalformed);
    RatioVo ratio;
    ratio.ratioId = readStringId(fields.value("ratioId"));
    ratio.ratioCode = requiredText(fields, "ratioCode");
    ratio.ratioName = requiredText(fields, "ratioName");
    ratio.ratioValue = fields.number("ratioValue");
    ratio.status = requiredText(fields, "status");
    return ratio;
}
