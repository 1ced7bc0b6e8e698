/*
 * Reads a task detail from JSON, with the ids going through their own reader and most other values
 * taken as text. Only a malformed action list is rejected explicitly here.
 */
#include "features/approvals/todo/models/task_detail_vo.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"

TaskDetailVo TaskDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    TaskDetailVo detail;
    detail.taskId = readStringId(fields.value("taskId"));
    detail.businessId = readStringId(fields.value("businessId"));
    detail.type = fields.text("type");
    detail.businessKey = fields.text("businessKey");
    detail.flowName = fields.text("flowName");
    detail.flowCode = fields.text("flowCode");
    detail.formPath = fields.text("formPath");
    detail.nodeName = fields.text("nodeName");
    detail.applicantName = fields.text("applicantName");
    detail.createTime = fields.text("createTime");
    detail.flowStatus = fields.text("flowStatus");
    const Json &actions = fields.value("actions");
    // Null leaves the actions empty; every element of an array is kept, converted to text.
    if (!actions.is_null()) {
        if (!actions.is_array()) {
            throw FormatError(QStringLiteral("任务详情 actions 不是列表"));
        }
        for (const Json &action : actions) {
            detail.actions.append(JsonText::textOf(action));
        }
    }
    const Json &resubmit = fields.value("resubmitTask");
    // Only a JSON true counts: the text "true" or the number 1 gives false. The type test comes
    // first so that the value is read only from a boolean.
    detail.resubmitTask = resubmit.is_boolean() && resubmit.get<bool>();
    return detail;
}
