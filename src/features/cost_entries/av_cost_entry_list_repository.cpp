/*
 * Hands out the cost entry list's repository shared through the given adapter; the factory passed
 * to `shared` wires the list's API to that adapter's operations.
 */
#include "features/cost_entries/av_cost_entry_list_repository.h"

#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/project_management/av_project_management_repositories.h"

std::shared_ptr<DesktopProjectCostEntryListRepository>
avCostEntryListRepository(AvProjectManagementRepositories &adapter)
{
    return adapter.shared<DesktopProjectCostEntryListRepository>([&adapter] {
        return std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(adapter.operations()));
    });
}
