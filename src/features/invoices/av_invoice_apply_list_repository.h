#pragma once

#include <memory>

class AvProjectManagementRepositories;
class DesktopInvoiceApplyListRepository;

// The invoice application list's repository of the av domain: over the area adapter's mapped raw GET
// and the registered delete under the invoice delete right. Built on first use, the same for that
// adapter afterwards.
std::shared_ptr<DesktopInvoiceApplyListRepository>
avInvoiceApplyListRepository(AvProjectManagementRepositories &adapter);
