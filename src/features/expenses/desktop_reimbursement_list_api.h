#pragma once

#include "core/list/paged_list.h"
#include "features/expenses/desktop_reimbursement_list_record.h"

// The reimbursement list's reads and deletes over "/erp/reimbursement/": the page, the amount total
// of the filters (the page and sort sent with them), the detail (another record's refused, one without
// an id accepted) and deletes of one id or several. Every failure is thrown with the list's texts.
class DesktopReimbursementListApi final : public PagedListApi<DesktopReimbursementListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopReimbursementListTraits>;
