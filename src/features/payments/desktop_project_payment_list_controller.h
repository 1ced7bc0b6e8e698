#pragma once

#include "core/list/desktop_totalled_list_controller.h"
#include "features/payments/desktop_payment_list_policy.h"
#include "features/payments/desktop_project_payment_list_repository.h"

// Instantiated once, in the controller's source.
extern template class DesktopListController<DesktopProjectPaymentListRow, DesktopProjectPaymentListQuery,
                                            Json>;
extern template class DesktopRepositoryListController<
    DesktopProjectPaymentListRepository, DesktopProjectPaymentListRow, DesktopProjectPaymentListQuery, Json>;
extern template class DesktopTotalledListController<DesktopProjectPaymentListRepository>;

// The state behind the project payment list page for the life of the signed-in workspace: the shared
// payment list state over the project payment reads of the domain (the factory repository unless the
// av one is given), newest submit date first, each column sorting ascending, descending, then not at
// all. Deletes go to the repository's API: the factory list API, or the av API's delete of a list.
class DesktopProjectPaymentListController final
    : public DesktopTotalledListController<DesktopProjectPaymentListRepository>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentListController)

public:
    using DesktopTotalledListController::DesktopTotalledListController;
};
