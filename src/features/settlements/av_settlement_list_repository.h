#pragma once

#include <memory>

class AvProjectManagementRepositories;
class DesktopProjectSettlementListRepository;

// The settlement list's repository of the av domain: over the area adapter's mapped raw GET and its
// delete through the registered routes under the settlement delete right. Built on first use, the
// same for that adapter afterwards; the av export reads through it too.
std::shared_ptr<DesktopProjectSettlementListRepository>
avSettlementListRepository(AvProjectManagementRepositories &adapter);
