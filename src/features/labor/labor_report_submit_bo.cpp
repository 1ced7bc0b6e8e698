/*
 * Converts a whole labour report between JSON and LaborReportSubmitBo, handing the lines to
 * LaborReportItemBo and the calculation rule to LaborCalculationRule. The rule's keys lie beside
 * the report's own rather than in a nested object, so both directions work on the one flat map.
 */
#include "features/labor/labor_report_submit_bo.h"

#include "core/json_fields.h"
#include "core/json_records.h"

namespace {

// Treats none and an empty text alike: the key is left out rather than sent as "".
void putNonEmpty(Json &json, const char *key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty()) {
        json[key] = JsonText::toStd(*text);
    }
}

} // namespace

LaborReportSubmitBo LaborReportSubmitBo::fromJson(const Json &map, bool includeCalculationRule)
{
    const JsonFields fields(map);
    LaborReportSubmitBo report;
    report.reportId = fields.text("reportId");
    if (includeCalculationRule) {
        // The rule gets the whole map, not a sub-object, which mirrors how toJson spreads its
        // keys.
        report.calculationRule = LaborCalculationRule::fromJson(map);
    }
    report.billNo = fields.optionalText("billNo");
    report.projectId = fields.text("projectId");
    report.reportDate = fields.text("reportDate");
    report.sceneType = fields.text("sceneType");
    report.remark = fields.text("remark");
    report.items = jsonRecordsOf<LaborReportItemBo>(fields.value("items"));
    report.projectNo = fields.text("projectNo");
    report.projectNameSnapshot = fields.text("projectNameSnapshot");
    report.clientNameSnapshot = fields.text("clientNameSnapshot");
    report.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    report.projectManagerId = fields.text("projectManagerId");
    report.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    report.status = fields.optionalText("status");
    report.approveStatus = fields.optionalText("approveStatus");
    return report;
}

Json LaborReportSubmitBo::toJson() const
{
    Json json = Json::object();
    json["reportId"] = JsonText::toStd(reportId);
    if (calculationRule) {
        // Held in a local so that begin() and end() belong to the same object during the loop.
        // Keys assigned further down replace equal ones of the rule, whereas a rule key "reportId"
        // would replace the one above.
        const Json rule = calculationRule->toJson();
        for (auto field = rule.begin(); field != rule.end(); ++field) {
            json[field.key()] = field.value();
        }
    }
    putNonEmpty(json, "billNo", billNo);
    json["projectId"] = JsonText::toStd(projectId);
    json["reportDate"] = JsonText::toStd(reportDate);
    json["sceneType"] = JsonText::toStd(sceneType);
    json["remark"] = JsonText::toStd(remark);
    Json lines = Json::array();
    for (const LaborReportItemBo &item : items) {
        lines.push_back(item.toJson());
    }
    // Always present: a report without lines sends an empty array.
    json["items"] = std::move(lines);
    json["projectNo"] = JsonText::toStd(projectNo);
    json["projectNameSnapshot"] = JsonText::toStd(projectNameSnapshot);
    json["clientNameSnapshot"] = JsonText::toStd(clientNameSnapshot);
    json["clientPrincipalSnapshot"] = JsonText::toStd(clientPrincipalSnapshot);
    json["projectManagerId"] = JsonText::toStd(projectManagerId);
    json["projectManagerNameSnapshot"] = JsonText::toStd(projectManagerNameSnapshot);
    putNonEmpty(json, "status", status);
    putNonEmpty(json, "approveStatus", approveStatus);
    return json;
}
