#pragma once

#include "features/invoices/base/desktop_invoice_profile_models.h"
#include "kit/base_data/desktop_base_data_column_table.h"

namespace invoicebase {

// The customer invoicing profile list's columns, read by its page and its workbook: the workbook
// adds the address, which the table does not show, after the bank account.
const DesktopBaseDataColumnTable<DesktopInvoiceProfile> &invoiceProfileColumns();

} // namespace invoicebase
