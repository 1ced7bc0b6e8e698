#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type.h"
#include "kit/base_data/desktop_base_data_column_table.h"

// The cost entry type list's columns, read by its page and its workbook: the table shows "—" for a
// blank name, sort order or remark, which the workbook writes as they are.
const DesktopBaseDataColumnTable<DesktopCostEntryType> &costEntryTypeColumns();

// "—" for a blank text, as the table and the detail show it.
QString costEntryTypeTextOrDash(const QString &text);
