#pragma once

#include "features/expenses/desktop_reimbursement_list_record.h"
#include "kit/list/desktop_list_column_table.h"

// What the reimbursement list shows of a reimbursement: its columns with their least widths, sorts,
// cells and tag tones, apart from any widget. The workbook writes the project as sent, the day alone
// and the amount as a number.
namespace DesktopReimbursementListColumns {

// The nine data columns in table order, the approval status last; "actions" is not one of them.
const DesktopListColumnTable<DesktopReimbursementRow> &columnTable();
// The same without the approval status while approval tasks are not visible to the user.
DesktopListColumnTable<DesktopReimbursementRow> columnTable(bool includesApproval);

} // namespace DesktopReimbursementListColumns
