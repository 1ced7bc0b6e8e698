#pragma once

#include "core/list/desktop_totalled_list_repository.h"
#include "features/expenses/desktop_reimbursement_list_api.h"
#include "features/expenses/expense_apply_repository.h"

#include <memory>

class AvProjectManagementRepositories;

// The reimbursement list's reads in the factory domain: the pages, the amount total, the detail map
// and the deletes through the list API, the detail's stored files as the form reads them. The av one
// reads everything through the project-management area's adapter.
class DesktopReimbursementRepository
    : public DesktopTotalledListRepositoryOf<DesktopReimbursementListApi, ExpenseApplyRepository>
{
public:
    using DesktopTotalledListRepositoryOf::DesktopTotalledListRepositoryOf;
};

// The av repository over the area adapter's mapped reads (the list, the total under
// "/av/reimbursement/amount-summary", the detail and the stored files) and its delete under the
// reimbursement delete right. Built on first use, the same for that adapter afterwards.
std::shared_ptr<DesktopReimbursementRepository>
avReimbursementRepository(AvProjectManagementRepositories &adapter);
