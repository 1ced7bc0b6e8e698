/*
 * Reads and writes the JSON of a material issue and merges a rebuilt form with the application it
 * was loaded from. Three small writers decide whether a text is always sent, sent when present, or
 * sent only when not empty. For an edit, preserveEditIdentity() is applied to the new body before
 * toJson(), so that the request names the stored application and its stored lines.
 */
#include "features/material_issues/material_issue_bo.h"

#include "core/json_fields.h"
#include "core/json_records.h"

namespace {

void putIssueText(Json &object, const char *key, const QString &text)
{
    object[key] = JsonText::toStd(text);
}

// An empty text still counts as present: a remark of "" is sent as "", while a missing one leaves
// the key out.
void putPresent(Json &object, const char *key, const std::optional<QString> &text)
{
    if (text) {
        putIssueText(object, key, *text);
    }
}

// Here an empty text is treated like a missing one, so a new application does not send a blank id
// or status.
void putNonEmpty(Json &object, const char *key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty()) {
        putIssueText(object, key, *text);
    }
}

} // namespace

MaterialIssueBo MaterialIssueBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    MaterialIssueBo bo;
    bo.issueId = fields.optionalText("issueId");
    bo.billNo = fields.optionalText("billNo");
    bo.projectId = fields.text("projectId");
    bo.projectNo = fields.optionalText("projectNo");
    bo.projectNameSnapshot = fields.optionalText("projectNameSnapshot");
    bo.clientNameSnapshot = fields.optionalText("clientNameSnapshot");
    bo.clientPrincipalSnapshot = fields.optionalText("clientPrincipalSnapshot");
    bo.projectManagerId = fields.optionalText("projectManagerId");
    bo.projectManagerNameSnapshot = fields.optionalText("projectManagerNameSnapshot");
    bo.operationType = fields.text("operationType");
    bo.deptName = fields.optionalText("deptName");
    bo.createByName = fields.optionalText("createByName");
    bo.status = fields.optionalText("status");
    bo.approveStatus = fields.optionalText("approveStatus");
    bo.remark = fields.optionalText("remark");
    bo.items = jsonRecordsOf<MaterialIssueItemBo>(fields.value("items"));
    return bo;
}

Json MaterialIssueBo::toJson() const
{
    Json object = Json::object();
    putNonEmpty(object, "issueId", issueId);
    putNonEmpty(object, "billNo", billNo);
    putIssueText(object, "projectId", projectId);
    putPresent(object, "projectNo", projectNo);
    putPresent(object, "projectNameSnapshot", projectNameSnapshot);
    putPresent(object, "clientNameSnapshot", clientNameSnapshot);
    putPresent(object, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putPresent(object, "projectManagerId", projectManagerId);
    putPresent(object, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putIssueText(object, "operationType", operationType);
    putNonEmpty(object, "deptName", deptName);
    putNonEmpty(object, "createByName", createByName);
    putNonEmpty(object, "status", status);
    putNonEmpty(object, "approveStatus", approveStatus);
    putPresent(object, "remark", remark);
    // The array is written even without items, so the key is present as [] and not absent.
    Json lines = Json::array();
    for (const MaterialIssueItemBo &item : items) {
        lines.push_back(item.toJson());
    }
    object["items"] = std::move(lines);
    return object;
}

MaterialIssueBo MaterialIssueBo::preserveEditIdentity(const MaterialIssueBo &stored,
                                                      bool preserveEmptyApplicant) const
{
    // Works on a copy, so the form's values such as project, remark and quantities are kept and
    // neither this object nor the stored one changes.
    MaterialIssueBo result = *this;
    result.issueId = stored.issueId;
    result.billNo = stored.billNo;
    result.status = stored.status;
    result.approveStatus = stored.approveStatus;
    // The condition groups as (stored value present || flag). With no stored department, the flag
    // set keeps it missing and the flag clear takes the new body's. A stored empty text counts as
    // present and wins either way.
    result.deptName = stored.deptName || preserveEmptyApplicant ? stored.deptName : deptName;
    result.createByName = stored.createByName || preserveEmptyApplicant ? stored.createByName : createByName;
    // A working copy of the stored lines that shrinks with each match, so one stored line can lend
    // its id only once.
    QList<MaterialIssueItemBo> remaining = stored.items;
    for (MaterialIssueItemBo &line : result.items) {
        // Cleared first, so a line whose material has no stored line left goes out without an id
        // instead of keeping one it brought along.
        line.issueItemId.reset();
        line.availableReturnQuantity.reset();
        // Takes the first unused stored line of the same material. With stored lines A (id 1) and
        // A (id 2), new lines A, B, A get id 1, none and id 2. Stored lines left over at the end
        // are simply not part of the result.
        for (qsizetype index = 0; index < remaining.size(); ++index) {
            if (remaining.at(index).materialId == line.materialId) {
                line.issueItemId = remaining.at(index).issueItemId;
                line.availableReturnQuantity = remaining.at(index).availableReturnQuantity;
                // The values are copied out before the removal, and the loop ends right after it
                // because the later indexes have shifted and one match is enough.
                remaining.removeAt(index);
                break;
            }
        }
    }
    return result;
}
