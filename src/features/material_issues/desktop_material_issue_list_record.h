#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One warehouse-out or warehouse-in application as the material issue list and its export show it, in
// both business domains. Every field is the value's text form as sent (a number's too), empty when
// absent or null.
struct DesktopMaterialIssueListRow
{
    // Trimmed, never empty: the identity of selection, detail, edit and delete.
    QString issueId;
    QString projectNameSnapshot;
    QString createByName;
    // "outbound" (出库) or "inbound" (入库).
    QString operationType;
    // A decimal text as the service sends it.
    QString totalAmount;
    QString createTime;
    // "draft" while the application is still a draft.
    QString status;
    QString approveStatus;

    // Throws FormatError "出入库申请列表行缺少 issueId" when the trimmed id is empty.
    static DesktopMaterialIssueListRow fromJson(const Json &map);

    // A draft never submitted or returned: it may be selected, edited and deleted.
    bool canMutate() const;

    friend bool operator==(const DesktopMaterialIssueListRow &,
                           const DesktopMaterialIssueListRow &) = default;
};

// Whether an application of this business and approval status may still be edited and deleted.
bool materialIssueIsMutable(const QString &status, const QString &approveStatus);

// One page of the material issue list.
struct DesktopMaterialIssueListResult
{
    // In the service's order.
    QList<DesktopMaterialIssueListRow> rows;
    // Matching applications over all pages, never negative.
    qint64 total = 0;
};
