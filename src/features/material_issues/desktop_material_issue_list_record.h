#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/paged_list_routes.h"
#include "features/material_issues/material_issue_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct DesktopListSortRule;
struct DesktopMaterialIssueListQuery;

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

// One page of the material issue list: the rows in the service's order and the total over all pages.
using DesktopMaterialIssueListResult = DesktopListPaging::Page<DesktopMaterialIssueListRow>;

// The material issue list as one paged list: the applications of "/erp/production/material-issue/" by
// "issueId", unsorted as the latest application first, sorted ascending, descending, then unsorted
// on one column (the loaded detail dropped).
struct DesktopMaterialIssueListTraits
{
    using Row = DesktopMaterialIssueListRow;
    using Query = DesktopMaterialIssueListQuery;
    using Detail = MaterialIssueDetailVo;
    using Page = DesktopMaterialIssueListResult;
    static constexpr QString Row::*rowId = &Row::issueId;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail) { return detail.issueId.value_or(QString()).trimmed(); }
    // "不支持的出入库申请排序字段" for any other column.
    static DesktopListSortRule sortRule();
};
