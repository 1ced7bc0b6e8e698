#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

// The material issue list's paging, filters, application-time range and sort, as the list and its
// export send them; a value. Its first query is the current year's, unsorted (`ofYear`).
struct DesktopMaterialIssueListQuery : DesktopRangedListQuery<DesktopMaterialIssueListQuery>
{
    // Empty: any project, both directions, every approval status.
    QString projectName;
    // "outbound" or "inbound".
    QString operationType;
    QString approveStatus;

    // The filters by the names the page context stores them under ("projectName" sent as
    // "projectNameSnapshot"): "pageNum", "pageSize", the trimmed non-blank filters and range ends, then
    // "orderByColumn" ("createTime" while unsorted) and "isAsc" ("descending" while unsorted).
    static const DesktopListFilterFields<DesktopMaterialIssueListQuery> &filterFields();

    // The same query without its approval filter, and unsorted when it sorts by the approval status;
    // a sort on another column stays.
    DesktopMaterialIssueListQuery withoutApproval() const;

    friend bool operator==(const DesktopMaterialIssueListQuery &,
                           const DesktopMaterialIssueListQuery &) = default;
};
