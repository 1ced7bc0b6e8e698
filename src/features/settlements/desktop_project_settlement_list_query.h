#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

// The settlement list's paging, filters, settlement-date range and sort, as the list and its export
// send them; a value. Unsorted it asks for the latest settlement date first.
struct DesktopProjectSettlementListQuery : DesktopRangedListQuery<DesktopProjectSettlementListQuery>
{
    // Empty: any project, every approval status.
    QString projectName;
    QString approveStatus;

    // The filters by the names the page context stores them under ("projectName" sent as
    // "projectNameSnapshot"): "pageNum", "pageSize", the trimmed non-blank filters and range ends, then
    // "orderByColumn" ("settlementDate" while unsorted) and "isAsc" ("descending" while unsorted).
    static const DesktopListFilterFields<DesktopProjectSettlementListQuery> &filterFields();

    friend bool operator==(const DesktopProjectSettlementListQuery &,
                           const DesktopProjectSettlementListQuery &) = default;
};
