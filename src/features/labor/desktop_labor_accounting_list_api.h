#pragma once

#include "core/list/paged_list.h"
#include "features/labor/desktop_labor_accounting_list_query.h"
#include "features/labor/desktop_labor_accounting_list_record.h"

// The labour accounting list's reads and deletes over "/erp/production/report": the factory routes
// through the management client, or the av adapter's mapped operations. ArgumentError "reportId" on a
// blank detail id, "用工核算详情与当前记录不一致" for another report's detail, "用工核算身份无效" for ids
// a delete refuses.
class DesktopLaborAccountingListApi final : public PagedListApi<DesktopLaborAccountingListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopLaborAccountingListTraits>;
