#include "features/settlements/desktop_project_settlement_list_controller.h"

DesktopProjectSettlementListController::DesktopProjectSettlementListController(
    std::shared_ptr<DesktopProjectSettlementListRepository> repository, Clock now, QObject *parent)
    : PagedListController(
          std::move(repository), [now] { return DesktopProjectSettlementListQuery::ofYear(now()); }, parent)
{}

DesktopProjectSettlementListController::~DesktopProjectSettlementListController() = default;

bool DesktopProjectSettlementListController::reloadsAfterFailedRemoval(
    const std::exception_ptr &failure) const
{
    // The av adapter checks the scope and the right again after the request: the rows may be gone.
    return isStateFailure(failure);
}
