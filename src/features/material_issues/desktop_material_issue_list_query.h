#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/net/http_types.h"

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

    // The filters by the names the page context stores them under.
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // The same query without its approval filter, and unsorted when it sorts by the approval status;
    // a sort on another column stays.
    DesktopMaterialIssueListQuery withoutApproval() const;

    // "pageNum", "pageSize", the trimmed non-blank filters ("projectNameSnapshot" for the project
    // name) and range ends, then "orderByColumn" ("createTime" while unsorted) and "isAsc"
    // ("descending" while unsorted).
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopMaterialIssueListQuery &,
                           const DesktopMaterialIssueListQuery &) = default;
};
