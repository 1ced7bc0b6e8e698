#pragma once

#include "features/cost_entries/desktop_project_cost_entry_list_api.h"

// The cost entry list's operations over the API of the active domain: the factory routes by
// default, the av adapter's mapped operations when the shell hands over the av one.
class DesktopProjectCostEntryListRepository final : public PagedListRepository<DesktopProjectCostEntryListApi>
{
public:
    using PagedListRepository::PagedListRepository;

    QCoro::Task<QList<CostEntryTypeOption>> loadCostTypeOptions() const { return api().costTypeOptions(); }
};

extern template class PagedListRepository<DesktopProjectCostEntryListApi>;
