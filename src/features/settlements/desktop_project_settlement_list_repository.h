#pragma once

#include "features/settlements/desktop_project_settlement_list_api.h"

// The settlement list's operations over the API of the active domain: the factory routes by default,
// the project-management area's av operations when the shell hands them over.
class DesktopProjectSettlementListRepository final
    : public PagedListRepository<DesktopProjectSettlementListApi>
{
public:
    using PagedListRepository::PagedListRepository;
};

extern template class PagedListRepository<DesktopProjectSettlementListApi>;
