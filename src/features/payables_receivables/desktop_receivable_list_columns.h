#pragma once

#include "features/payables_receivables/desktop_receivable_models.h"
#include "kit/list/desktop_list_column_table.h"

// What the receivable board shows of a receivable: its eleven columns with least widths, sorts, cells
// and tag tones, apart from any widget. The workbook writes the texts and amounts as read (no "-", no
// reformatting), adds the invoice summaries and the unreceived amount, and leaves out the invoice
// lines.
namespace DesktopReceivableListColumns {

const DesktopListColumnTable<DesktopReceivableRow> &columnTable();

} // namespace DesktopReceivableListColumns
