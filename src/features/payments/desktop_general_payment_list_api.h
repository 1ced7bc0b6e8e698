#pragma once

#include "core/list/paged_list.h"
#include "features/payments/desktop_general_payment_list_query.h"
#include "features/payments/desktop_general_payment_list_record.h"

// The general payment list's reads and deletes over "/erp/admin/payment", with its amount total (no paging or
// sort is sent). ArgumentError "paymentId" on a blank detail id, "综合付款详情与当前记录不一致" for another
// payment's detail, "综合付款身份无效" for ids a delete refuses. Every failure is thrown.
class DesktopGeneralPaymentListApi final : public PagedListApi<DesktopGeneralPaymentListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopGeneralPaymentListTraits>;
