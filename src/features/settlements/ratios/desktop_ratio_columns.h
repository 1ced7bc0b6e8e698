#pragma once

#include "features/settlements/ratios/desktop_ratio.h"
#include "kit/base_data/desktop_base_data_column_table.h"

// The ratio list's columns, read by its page and its workbook: the workbook writes the value as the
// service holds it (a number cell) and a blank status blank.
const DesktopBaseDataColumnTable<DesktopRatio> &ratioColumns();
