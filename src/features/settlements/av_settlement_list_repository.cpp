/*
 * Asks the adapter for its shared settlement list repository, handing it a factory that builds one
 * over the adapter's operations. The factory holds the adapter by reference, so it must not
 * outlive it.
 */
#include "features/settlements/av_settlement_list_repository.h"

#include "features/project_management/av_project_management_repositories.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"

std::shared_ptr<DesktopProjectSettlementListRepository>
avSettlementListRepository(AvProjectManagementRepositories &adapter)
{
    return adapter.shared<DesktopProjectSettlementListRepository>([&adapter] {
        return std::make_shared<DesktopProjectSettlementListRepository>(
            DesktopProjectSettlementListApi(adapter.operations()));
    });
}
