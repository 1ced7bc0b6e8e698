#pragma once

#include "features/materials/desktop_material_standard_models.h"
#include "kit/base_data/desktop_base_data_column_table.h"

// The material standard list's columns, read by its page and its workbook: the workbook writes a
// blank type or status blank.
const DesktopBaseDataColumnTable<DesktopMaterialStandard> &materialStandardColumns();
