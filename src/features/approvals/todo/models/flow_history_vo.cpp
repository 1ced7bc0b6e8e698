/*
 * Reads a flow's history from JSON, the list object handing each node to the node reader. Optional
 * fields keep an absent value apart from a text, while the others are plain strings.
 */
#include "features/approvals/todo/models/flow_history_vo.h"

#include "core/errors.h"
#include "core/json_fields.h"

FlowHistoryVo FlowHistoryVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    FlowHistoryVo node;
    node.id = fields.text("id");
    node.createTime = fields.text("createTime");
    node.updateTime = fields.text("updateTime");
    node.nodeName = fields.text("nodeName");
    node.nodeCode = fields.text("nodeCode");
    node.flowStatus = fields.text("flowStatus");
    node.taskId = fields.optionalText("taskId");
    node.instanceId = fields.optionalText("instanceId");
    node.approveName = fields.text("approveName");
    node.createByName = fields.optionalText("createByName");
    node.message = fields.optionalText("message");
    node.runDuration = fields.optionalText("runDuration");
    return node;
}

FlowHistoryListVo FlowHistoryListVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    FlowHistoryListVo history;
    history.instanceId = fields.text("instanceId");
    const Json &list = fields.value("list");
    // A null list gives an empty history, whereas any other non-array value is rejected as
    // malformed.
    if (!list.is_null()) {
        if (!list.is_array()) {
            throw FormatError(QStringLiteral("审批历史 list 不是列表"));
        }
        for (const Json &node : list) {
            // Elements that aren't objects are skipped without an error, so the result can be
            // shorter than the received array; the order of the rest is kept.
            if (node.is_object()) {
                history.list.append(FlowHistoryVo::fromJson(node));
            }
        }
    }
    return history;
}
