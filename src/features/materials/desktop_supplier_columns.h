#pragma once

#include "features/materials/desktop_supplier_models.h"
#include "kit/base_data/desktop_base_data_column_table.h"

// The supplier list's columns, read by its page and its workbook: the workbook leaves out the tax
// number and writes a blank status blank.
const DesktopBaseDataColumnTable<DesktopSupplier> &supplierColumns();
