#pragma once

#include "features/system_config/desktop_system_config_models.h"
#include "kit/base_data/desktop_base_data_column_table.h"

// The parameter list's columns, read by its page and its workbook: the table shows "—" for a blank
// text, which the workbook writes as it is.
const DesktopBaseDataColumnTable<DesktopSystemConfig> &systemConfigColumns();
