#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QDateTime>

// The project payment list's paging, filters, submit-date range ("YYYY-MM-DD 00:00:00" to
// "YYYY-MM-DD 23:59:59") and sort, as the list and its export send them.
struct DesktopProjectPaymentListQuery : DesktopRangedListQuery<DesktopProjectPaymentListQuery>
{
    // Sent as "projectNameSnapshot".
    QString projectName;
    QString payeeName;
    // Codes; empty for all.
    QString paymentMethod;
    QString paymentStage;
    QString invoiceStatus;
    QString approveStatus;

    // Page 1 of 10 rows of the local year of `now`, newest submit date first.
    static DesktopProjectPaymentListQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());

    // The six filters by the names the page context stores them under ("projectName", "payeeName",
    // "paymentMethod", "paymentStage", "invoiceStatus", "approveStatus"): "pageNum", "pageSize", then
    // the trimmed non-blank filters, range ends and sort, in wire order.
    static const DesktopListFilterFields<DesktopProjectPaymentListQuery> &filterFields();

    friend bool operator==(const DesktopProjectPaymentListQuery &,
                           const DesktopProjectPaymentListQuery &) = default;
};
