/*
 * Reads one list row from JSON and decides whether its application may still be changed. Only a
 * missing id refuses a row; the other fields are taken over unchecked.
 */
#include "features/material_issues/desktop_material_issue_list_record.h"

#include "core/errors.h"
#include "core/json_fields.h"

DesktopMaterialIssueListRow DesktopMaterialIssueListRow::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DesktopMaterialIssueListRow row;
    row.issueId = fields.text("issueId").trimmed();
    // Tested after trimming, so an id of blanks alone is refused too.
    if (row.issueId.isEmpty()) {
        throw FormatError(QStringLiteral("出入库申请列表行缺少 issueId"));
    }
    row.projectNameSnapshot = fields.text("projectNameSnapshot");
    row.createByName = fields.text("createByName");
    row.operationType = fields.text("operationType");
    row.totalAmount = fields.text("totalAmount");
    row.createTime = fields.text("createTime");
    row.status = fields.text("status");
    row.approveStatus = fields.text("approveStatus");
    return row;
}

bool DesktopMaterialIssueListRow::canMutate() const
{
    return materialIssueIsMutable(status, approveStatus);
}

bool materialIssueIsMutable(const QString &status, const QString &approveStatus)
{
    // Both parts must hold, compared exactly: "draft" with "rejected" is mutable, "draft" with
    // "pending" or an empty approval status is not.
    return status == QLatin1String("draft") &&
           (approveStatus == QLatin1String("rejected") || approveStatus == QLatin1String("not_submitted"));
}
