/*
 * Reads the titles and the cells from one column table, which keeps both in the same order,
 * address included. Titles are built once.
 */
#include "features/invoices/base/desktop_invoice_profile_export.h"

#include "features/invoices/base/desktop_invoice_profile_columns.h"

using namespace invoicebase;

const QStringList &DesktopInvoiceProfileExport::headers()
{
    static const QStringList titles = invoiceProfileColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopInvoiceProfileExport::cellsOf(const DesktopInvoiceProfile &profile)
{
    return invoiceProfileColumns().columns().exportCellsOf(profile);
}
