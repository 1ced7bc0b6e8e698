/*
 * Converts the application form's request to and from JSON. Writing separates fields that are
 * always sent from optional ones that are dropped when empty. Reading accepts several shapes of
 * stored record: lines as a list or flat on the application, projects as relation records or as
 * bare ids. Both end up in the same two lists, so the form deals with a single shape. The order
 * inside the application's fromJson matters, because the stage may be taken from lines parsed
 * earlier.
 */
#include "features/invoices/invoice_apply_request.h"

#include "core/api_response.h"
#include "core/json_fields.h"
#include "core/json_records.h"

namespace invoiceform {

namespace {

// Absent and empty are treated alike: a remark of "" leaves the key out, so the body does not tell
// a cleared value from one that was never set.
void putWhenSet(Json &map, const char *key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty()) {
        map[key] = JsonText::toStd(*value);
    }
}

// Writes the key even when the text is empty, for fields the body must carry in any case.
void put(Json &map, const char *key, const QString &value)
{
    map[key] = JsonText::toStd(value);
}

// The line keys without the stored line's id: a stored line's, or those older records carry flat on
// the application.
InvoiceItemRequest flatLine(const JsonFields &fields)
{
    // The id is left unset for the caller to add. Read flat from an application, "remark" is the
    // application's own, so it ends up on both the line and the request.
    InvoiceItemRequest line;
    line.invoiceItemMasterId = readStringId(fields.value("invoiceItemMasterId"));
    line.invoiceItem = fields.text("invoiceItem");
    line.invoiceAmount = fields.text("invoiceAmount");
    line.invoiceType = fields.text("invoiceType");
    line.invoiceStage = fields.text("invoiceStage");
    line.taxRate = fields.text("taxRate");
    line.remark = fields.optionalText("remark");
    return line;
}

// Records that name their projects only by id invoice each at the application's stage.
QList<ProjectRelationRequest> relationsOfIds(const Json &ids, const QString &stage)
{
    QList<ProjectRelationRequest> relations;
    // An absent or malformed value gives no relations instead of an error.
    if (!ids.is_array()) {
        return relations;
    }
    for (const Json &id : ids) {
        // Entries without text are skipped: ["7", "", "9"] at stage "final" gives two relations,
        // for 7 and 9, both with the status "final".
        const QString projectId = JsonText::textOrEmpty(id);
        if (projectId.isEmpty()) {
            continue;
        }
        ProjectRelationRequest relation;
        relation.projectId = projectId;
        relation.invoiceStatus = stage;
        relations.append(relation);
    }
    return relations;
}

} // namespace

Json InvoiceItemRequest::toJson() const
{
    Json map = Json::object();
    // A line that has not been stored yet has no id, and its key is then left out.
    putWhenSet(map, "invoiceItemId", invoiceItemId);
    put(map, "invoiceItemMasterId", invoiceItemMasterId);
    put(map, "invoiceItem", invoiceItem);
    put(map, "invoiceAmount", invoiceAmount);
    put(map, "invoiceType", invoiceType);
    put(map, "invoiceStage", invoiceStage);
    put(map, "taxRate", taxRate);
    putWhenSet(map, "remark", remark);
    return map;
}

InvoiceItemRequest InvoiceItemRequest::fromJson(const Json &map)
{
    const JsonFields fields(map);
    // Shares the flat reader and adds the one key that it leaves out.
    InvoiceItemRequest line = flatLine(fields);
    line.invoiceItemId = readOptionalStringId(fields.value("invoiceItemId"));
    return line;
}

// Only the project and its status are written. The relation id, the snapshots and the receipt
// fields filled by fromJson do not travel back.
Json ProjectRelationRequest::toJson() const
{
    Json map = Json::object();
    put(map, "projectId", projectId);
    put(map, "invoiceStatus", invoiceStatus);
    return map;
}

ProjectRelationRequest ProjectRelationRequest::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectRelationRequest relation;
    relation.relationId = readOptionalStringId(fields.value("relationId"));
    relation.projectId = readStringId(fields.value("projectId"));
    relation.invoiceStatus = fields.text("invoiceStatus");
    relation.projectNo = fields.optionalText("projectNo");
    relation.projectNameSnapshot = fields.optionalText("projectNameSnapshot");
    relation.clientNameSnapshot = fields.optionalText("clientNameSnapshot");
    relation.clientPrincipalSnapshot = fields.optionalText("clientPrincipalSnapshot");
    relation.projectManagerNameSnapshot = fields.optionalText("projectManagerNameSnapshot");
    relation.finalReceivableAmount = fields.optionalText("finalReceivableAmount");
    relation.receiptStatus = fields.optionalText("receiptStatus");
    return relation;
}

Json InvoiceApplyRequest::toJson() const
{
    Json map = Json::object();
    putWhenSet(map, "invoiceApplyId", invoiceApplyId);
    putWhenSet(map, "billNo", billNo);
    put(map, "applyType", applyType);
    putWhenSet(map, "projectId", projectId);
    // Without relations "projectIds" is missing altogether, whereas "items" and "projectRelations"
    // below are written even as empty arrays.
    if (!projectRelations.isEmpty()) {
        Json projectIds = Json::array();
        for (const ProjectRelationRequest &relation : projectRelations) {
            // Relations with the ids "5" and "" give ["5"] here but two entries in
            // "projectRelations", so the two arrays need not match by position.
            if (!relation.projectId.isEmpty()) {
                projectIds.push_back(JsonText::toStd(relation.projectId));
            }
        }
        map["projectIds"] = std::move(projectIds);
    }
    put(map, "profileId", profileId);
    put(map, "invoiceTitle", invoiceTitle);
    putWhenSet(map, "invoiceIssuerId", invoiceIssuerId);
    putWhenSet(map, "invoiceIssuerName", invoiceIssuerName);
    putWhenSet(map, "taxNo", taxNo);
    putWhenSet(map, "bankName", bankName);
    putWhenSet(map, "bankAccount", bankAccount);
    putWhenSet(map, "phone", phone);
    // These invoice fields are sent as the request holds them; nothing is summed or copied from
    // the lines, so the caller must fill them.
    put(map, "invoiceItem", invoiceItem);
    put(map, "invoiceAmount", invoiceAmount);
    put(map, "invoiceType", invoiceType);
    put(map, "invoiceStage", invoiceStage);
    put(map, "taxRate", taxRate);
    putWhenSet(map, "remark", remark);
    putWhenSet(map, "status", status);
    putWhenSet(map, "approveStatus", approveStatus);
    Json lines = Json::array();
    for (const InvoiceItemRequest &line : items) {
        lines.push_back(line.toJson());
    }
    map["items"] = std::move(lines);
    Json relations = Json::array();
    for (const ProjectRelationRequest &relation : projectRelations) {
        relations.push_back(relation.toJson());
    }
    map["projectRelations"] = std::move(relations);
    return map;
}

InvoiceApplyRequest InvoiceApplyRequest::fromJson(const Json &map)
{
    const JsonFields fields(map);
    InvoiceApplyRequest request;
    request.items = jsonRecordsOf<InvoiceItemRequest>(fields.value("items"));
    // The flat keys count only when the list gave no line, and a non-empty "invoiceItem" is the
    // sign that they are there. Such a record becomes a request with exactly one line.
    if (request.items.isEmpty() && !fields.text("invoiceItem").isEmpty()) {
        request.items.append(flatLine(fields));
    }
    // Any value other than null under "relationItems" wins, even an empty array;
    // "projectRelations" is then not consulted.
    const Json &relationItems = fields.value("relationItems");
    request.projectRelations = jsonRecordsOf<ProjectRelationRequest>(
        relationItems.is_null() ? fields.value("projectRelations") : relationItems);
    // Bare ids are the last resort, used when neither relation key produced a record.
    if (request.projectRelations.isEmpty()) {
        request.projectRelations = relationsOfIds(fields.value("projectIds"), fields.text("invoiceStage"));
    }
    request.invoiceApplyId = readOptionalStringId(fields.value("invoiceApplyId"));
    request.billNo = fields.optionalText("billNo");
    request.applyType = fields.text("applyType");
    request.projectId = readOptionalStringId(fields.value("projectId"));
    request.profileId = readStringId(fields.value("profileId"));
    request.invoiceTitle = fields.text("invoiceTitle");
    request.invoiceIssuerId = readOptionalStringId(fields.value("invoiceIssuerId"));
    request.invoiceIssuerName = fields.optionalText("invoiceIssuerName");
    request.taxNo = fields.optionalText("taxNo");
    request.bankName = fields.optionalText("bankName");
    request.bankAccount = fields.optionalText("bankAccount");
    request.phone = fields.optionalText("phone");
    request.invoiceItem = fields.text("invoiceItem");
    request.invoiceAmount = fields.text("invoiceAmount");
    request.invoiceType = fields.text("invoiceType");
    request.invoiceStage = fields.text("invoiceStage");
    // Has to come after the lines are parsed. With no stage of its own and a first line at
    // "middle", the application takes "middle"; later lines are not compared.
    if (request.invoiceStage.isEmpty() && !request.items.isEmpty()) {
        request.invoiceStage = request.items.front().invoiceStage;
    }
    request.taxRate = fields.text("taxRate");
    request.remark = fields.optionalText("remark");
    request.status = fields.optionalText("status");
    request.approveStatus = fields.optionalText("approveStatus");
    return request;
}

} // namespace invoiceform
