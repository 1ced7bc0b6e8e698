/*
 * Turns the JSON of one task row, with its nested card, into value objects. The row reader passes
 * the card object to the card reader, which passes each entry of its list to the field reader.
 * Nested parts of the wrong JSON type are skipped by a check here, so they do not fail the whole
 * row.
 */
#include "features/approvals/todo/models/todo_api_row_vo.h"

#include "core/json_fields.h"

ApprovalCardFieldVo ApprovalCardFieldVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    // Filled by position, so the order must match the declaration of label and value; both are
    // strings, and a swap would still compile.
    return {fields.text("label"), fields.text("value")};
}

ApprovalCardVo ApprovalCardVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ApprovalCardVo card;
    card.title = fields.optionalText("title");
    card.initiatorName = fields.optionalText("initiatorName");
    card.startTime = fields.optionalText("startTime");
    card.businessTypeName = fields.optionalText("businessTypeName");
    card.flowCode = fields.optionalText("flowCode");
    const Json &items = fields.value("fields");
    // Anything but a list leaves the card's fields empty. Entries that are not objects are passed
    // over, so a list of an object, a number and another object gives two fields, in their
    // original order.
    if (items.is_array()) {
        for (const Json &item : items) {
            if (item.is_object()) {
                card.fields.append(ApprovalCardFieldVo::fromJson(item));
            }
        }
    }
    return card;
}

TodoApiRowVo TodoApiRowVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    TodoApiRowVo row;
    // The only member of the row without an optional type; the others can tell an absent value
    // from a present one.
    row.id = fields.text("id");
    row.taskId = fields.optionalText("taskId");
    row.instanceId = fields.optionalText("instanceId");
    row.businessId = fields.optionalText("businessId");
    row.businessKey = fields.optionalText("businessKey");
    row.type = fields.optionalText("type");
    row.formPath = fields.optionalText("formPath");
    row.flowName = fields.optionalText("flowName");
    row.flowCode = fields.optionalText("flowCode");
    row.flowStatus = fields.optionalText("flowStatus");
    row.flowTaskStatus = fields.optionalText("flowTaskStatus");
    row.flowStatusName = fields.optionalText("flowStatusName");
    row.flowTaskStatusName = fields.optionalText("flowTaskStatusName");
    row.variable = fields.optionalText("variable");
    row.nodeName = fields.optionalText("nodeName");
    row.targetNodeName = fields.optionalText("targetNodeName");
    row.createTime = fields.optionalText("createTime");
    row.updateTime = fields.optionalText("updateTime");
    row.createByName = fields.optionalText("createByName");
    row.assigneeNames = fields.optionalText("assigneeNames");
    row.processedByName = fields.optionalText("processedByName");
    row.approver = fields.optionalText("approver");
    row.approveName = fields.optionalText("approveName");
    row.message = fields.optionalText("message");
    row.runDuration = fields.optionalText("runDuration");
    const Json &card = fields.value("approvalCard");
    // Only an object yields a card. An empty object still gives a present card without content,
    // while null or text leaves approvalCard unset.
    if (card.is_object()) {
        row.approvalCard = ApprovalCardVo::fromJson(card);
    }
    return row;
}
