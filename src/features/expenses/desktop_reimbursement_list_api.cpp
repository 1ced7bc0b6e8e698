/*
 * Instantiates the paged list code that the header declares extern.
 */
#include "features/expenses/desktop_reimbursement_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"

template class PagedListApi<DesktopReimbursementListTraits>;
