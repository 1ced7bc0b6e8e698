#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/list/paged_list.h"
#include "features/payments/desktop_general_payment_list_record.h"

#include <QtCore/QDateTime>

// The general payment list's paging, filters, submit-time range ("YYYY-MM-DD 00:00:00" to
// "YYYY-MM-DD 23:59:59") and sort, as the list and its export send them.
struct DesktopGeneralPaymentListQuery : DesktopRangedListQuery<DesktopGeneralPaymentListQuery>
{
    // Codes; empty for all.
    QString feeType;
    QString paymentMethod;
    // As typed; empty for all.
    QString supplierName;
    QString payeeName;
    // Codes; empty for all.
    QString invoiceStatus;
    QString approveStatus;

    // Page 1 of 10 rows of the local year of `now`, newest first by "createTime".
    static DesktopGeneralPaymentListQuery currentYear(const QDateTime &now = QDateTime::currentDateTime());

    // The six filters by the names the page context stores them under ("feeType", "paymentMethod",
    // "supplierName", "payeeName", "invoiceStatus", "approveStatus"): "pageNum", "pageSize", the
    // trimmed non-blank filters and range ends, then always a sort, "createTime" "descending" when
    // none is chosen (the service's newest-first order).
    static const DesktopListFilterFields<DesktopGeneralPaymentListQuery> &filterFields();

    friend bool operator==(const DesktopGeneralPaymentListQuery &,
                           const DesktopGeneralPaymentListQuery &) = default;
};

// The general payment list's reads and deletes over "/erp/admin/payment", with its amount total (no paging or
// sort is sent). ArgumentError "paymentId" on a blank detail id, "综合付款详情与当前记录不一致" for another
// payment's detail, "综合付款身份无效" for ids a delete refuses. Every failure is thrown.
class DesktopGeneralPaymentListApi final : public PagedListApi<DesktopGeneralPaymentListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopGeneralPaymentListTraits>;
