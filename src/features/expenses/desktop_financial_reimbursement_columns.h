#pragma once

#include "features/expenses/desktop_financial_reimbursement_models.h"
#include "kit/list/desktop_list_column_table.h"

#include <functional>
#include <optional>

// What the reimbursement review shows of a reimbursement detail: its ten columns with their widths,
// cells and tag tones, apart from any widget. The screen shows "-" for a text of blanks only, the
// amount with two places and the day alone; the workbook writes the texts as held and the amount as
// received.
namespace DesktopFinancialReimbursementColumns {

// The row of a table row's id, for the tags toned by the row's code; none where no tag is drawn.
using RowWithId = std::function<std::optional<DesktopFinancialReimbursementRow>(const QString &id)>;

// The ten columns in table order, every one sorted.
DesktopListColumnTable<DesktopFinancialReimbursementRow> columnTable(const RowWithId &rowWithId);
// The same without tags: the texts of the detail and the workbook.
const DesktopListColumnTable<DesktopFinancialReimbursementRow> &textColumns();

} // namespace DesktopFinancialReimbursementColumns
