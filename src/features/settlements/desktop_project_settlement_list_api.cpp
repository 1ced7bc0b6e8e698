/*
 * Instantiates the settlement list's API and repository templates here once, to answer the extern
 * template declarations in their headers.
 */
#include "features/settlements/desktop_project_settlement_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"

template class PagedListApi<DesktopProjectSettlementListTraits>;
template class PagedListRepository<DesktopProjectSettlementListApi>;
