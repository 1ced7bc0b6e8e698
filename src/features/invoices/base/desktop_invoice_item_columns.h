#pragma once

#include "features/invoices/base/desktop_invoice_item_models.h"
#include "kit/base_data/desktop_base_data_column_table.h"

namespace invoicebase {

// The invoice item list's columns, read by its page and its workbook alike.
const DesktopBaseDataColumnTable<DesktopInvoiceItem> &invoiceItemColumns();

} // namespace invoicebase
