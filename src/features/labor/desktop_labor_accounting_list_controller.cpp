#include "features/labor/desktop_labor_accounting_list_controller.h"

DesktopLaborAccountingListController::DesktopLaborAccountingListController(
    std::shared_ptr<DesktopLaborAccountingListRepository> repository, Clock now, QObject *parent)
    : PagedListController(
          std::move(repository), [now] { return DesktopLaborAccountingListQuery::currentYear(now()); },
          parent)
{}

DesktopLaborAccountingListController::~DesktopLaborAccountingListController() = default;

bool DesktopLaborAccountingListController::reloadsAfterFailedRemoval(const std::exception_ptr &failure) const
{
    // A state error may come after the request was sent (the av adapters check the scope and the
    // rights again afterwards): the rows may be gone, so the page is read again.
    return isStateFailure(failure);
}
