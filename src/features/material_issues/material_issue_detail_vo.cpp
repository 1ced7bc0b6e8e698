/*
 * Reads a stored application from the service's reply into plain texts and a list of lines. Both
 * ids stay optional, while the other fields go through the text reader and the lines through
 * `linesOf`, which settles on one of several possible keys.
 */
#include "features/material_issues/material_issue_detail_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

namespace {

// Older services send the lines under other keys; the first one given decides, and only its object
// elements are lines.
QList<MaterialIssueItem> linesOf(const JsonFields &fields)
{
    // The order of the keys is their precedence. A null value passes the search on, but an empty
    // list ends it: with "items" as [] and two entries in "detailList" the result is no lines.
    QList<MaterialIssueItem> lines;
    for (const char *key : {"items", "materialItems", "detailList"}) {
        const Json &value = fields.value(key);
        if (value.is_null()) {
            continue;
        }
        if (value.is_array()) {
            for (const Json &element : value) {
                if (element.is_object()) {
                    lines.append(MaterialIssueItem::fromJson(element));
                }
            }
        }
        // Reached for a value that is no list as well, so a malformed "items" also hides the later
        // keys.
        break;
    }
    return lines;
}

} // namespace

MaterialIssueDetailVo MaterialIssueDetailVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    MaterialIssueDetailVo detail;
    detail.issueId = readOptionalStringId(fields.value("issueId"));
    detail.projectId = readOptionalStringId(fields.value("projectId"));
    detail.createByName = fields.text("createByName");
    detail.projectNameSnapshot = fields.text("projectNameSnapshot");
    detail.clientNameSnapshot = fields.text("clientNameSnapshot");
    detail.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    detail.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    detail.operationType = fields.text("operationType");
    detail.deptName = fields.text("deptName");
    detail.totalAmount = fields.text("totalAmount");
    detail.createTime = fields.text("createTime");
    detail.status = fields.text("status");
    detail.approveStatus = fields.text("approveStatus");
    detail.remark = fields.text("remark");
    detail.items = linesOf(fields);
    return detail;
}
