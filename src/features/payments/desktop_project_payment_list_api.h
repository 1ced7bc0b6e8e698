#pragma once

#include "core/list/paged_list.h"
#include "features/payments/desktop_project_payment_list_query.h"
#include "features/payments/desktop_project_payment_list_record.h"

// The project payment list's reads and deletes over "/erp/project/payment", with its amount total (no paging
// or sort is sent). ArgumentError "paymentId" on a blank detail id, "项目付款详情与当前记录不一致" for
// another payment's detail, "项目付款身份无效" for ids a delete refuses. Every failure is thrown.
class DesktopProjectPaymentListApi final : public PagedListApi<DesktopProjectPaymentListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopProjectPaymentListTraits>;
