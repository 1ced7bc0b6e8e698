#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The material issue list's paging, filters and sort, as the list and its export send them. A value:
// every "with" returns a changed copy.
struct DesktopMaterialIssueListQuery : DesktopListQueryEdits<DesktopMaterialIssueListQuery>
{
    int pageNum = 1;
    int pageSize = 10;
    // Empty: any project, both directions, every approval status.
    QString projectName;
    // "outbound" or "inbound".
    QString operationType;
    QString approveStatus;
    // Application-time range, "YYYY-MM-DD HH:MM:SS"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty while unsorted, which the service is asked to read as the latest application first.
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now`, unsorted.
    static DesktopMaterialIssueListQuery currentYear(const QDateTime &now);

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
