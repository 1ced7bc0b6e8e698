#pragma once

#include <memory>

class AvProjectManagementRepositories;
class DesktopProjectCostEntryListRepository;

// The cost entry list's repository of the av domain: over the area adapter's mapped raw GET and its
// delete through the registered routes under the cost entry delete right. Built on first use, the
// same for that adapter afterwards.
std::shared_ptr<DesktopProjectCostEntryListRepository>
avCostEntryListRepository(AvProjectManagementRepositories &adapter);
