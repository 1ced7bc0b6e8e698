/*
 * Takes the header row and each supplier's cells from one column table, so that titles and values
 * stay in step.
 */
#include "features/materials/desktop_supplier_export.h"

#include "features/materials/desktop_supplier_columns.h"

const QStringList &DesktopSupplierExport::headers()
{
    static const QStringList titles = supplierColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopSupplierExport::cellsOf(const DesktopSupplier &supplier)
{
    return supplierColumns().columns().exportCellsOf(supplier);
}
