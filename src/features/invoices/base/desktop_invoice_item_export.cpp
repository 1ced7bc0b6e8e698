/*
 * Takes titles and cells from the same column table, so each cell stands under its own title. The
 * titles are built once.
 */
#include "features/invoices/base/desktop_invoice_item_export.h"

#include "features/invoices/base/desktop_invoice_item_columns.h"

using namespace invoicebase;

const QStringList &DesktopInvoiceItemExport::headers()
{
    static const QStringList titles = invoiceItemColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopInvoiceItemExport::cellsOf(const DesktopInvoiceItem &item)
{
    return invoiceItemColumns().columns().exportCellsOf(item);
}
