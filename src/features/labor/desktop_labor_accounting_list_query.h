#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The labour accounting list's paging, filters and sort, as the list and its export send them. A
// value: every "with" returns a changed copy.
struct DesktopLaborAccountingListQuery : DesktopListQueryEdits<DesktopLaborAccountingListQuery>
{
    int pageNum = 1;
    int pageSize = 10;
    // Empty: any project, scene or approval status.
    QString projectId;
    // Code of "erp_report_scene_type".
    QString sceneType;
    QString approveStatus;
    // Report-date range, "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 23:59:59"; absent leaves that side open.
    std::optional<QString> beginTime;
    std::optional<QString> endTime;
    // Empty for the service's own order.
    QString orderByColumn;
    // "ascending", "descending" or empty; sent as these words.
    QString isAsc;

    // Page 1 of 10 rows of the local year of `now`, the latest report date first.
    static DesktopLaborAccountingListQuery currentYear(const QDateTime &now);

    // The filters by the names the page context stores them under, each sent under that name:
    // "pageNum", "pageSize", then the trimmed non-blank filters, range ends and sort, in wire order.
    static const DesktopListFilterFields<DesktopLaborAccountingListQuery> &filterFields();

    friend bool operator==(const DesktopLaborAccountingListQuery &,
                           const DesktopLaborAccountingListQuery &) = default;
};
