#pragma once

#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/list/paged_list.h"
#include "features/payments/desktop_project_payment_list_record.h"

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

// The project payment list's reads and deletes over "/erp/project/payment", with its amount total (no paging
// or sort is sent). ArgumentError "paymentId" on a blank detail id, "项目付款详情与当前记录不一致" for
// another payment's detail, "项目付款身份无效" for ids a delete refuses. Every failure is thrown.
class DesktopProjectPaymentListApi final : public PagedListApi<DesktopProjectPaymentListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopProjectPaymentListTraits>;
