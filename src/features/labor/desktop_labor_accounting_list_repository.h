#pragma once

#include "features/labor/desktop_labor_accounting_list_api.h"

// The labour accounting list's operations over the API of the active domain: the factory routes by
// default, the av adapter's mapped operations when the shell hands over the av one.
class DesktopLaborAccountingListRepository final : public PagedListRepository<DesktopLaborAccountingListApi>
{
public:
    using PagedListRepository::PagedListRepository;
};

extern template class PagedListRepository<DesktopLaborAccountingListApi>;
