#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

// The labour accounting list's paging, filters, report-date range ("YYYY-MM-DD 00:00:00" to
// "YYYY-MM-DD 23:59:59") and sort, as the list and its export send them; a value.
struct DesktopLaborAccountingListQuery : DesktopRangedListQuery<DesktopLaborAccountingListQuery>
{
    // Empty: any project, scene or approval status.
    QString projectId;
    // Code of "erp_report_scene_type".
    QString sceneType;
    QString approveStatus;

    // Page 1 of 10 rows of the local year of `now`, the latest report date first.
    static DesktopLaborAccountingListQuery currentYear(const QDateTime &now);

    // The filters by the names the page context stores them under, each sent under that name:
    // "pageNum", "pageSize", then the trimmed non-blank filters, range ends and sort, in wire order.
    static const DesktopListFilterFields<DesktopLaborAccountingListQuery> &filterFields();

    friend bool operator==(const DesktopLaborAccountingListQuery &,
                           const DesktopLaborAccountingListQuery &) = default;
};
