/*
 * Takes the header row and each material's cells from the same column table, so titles and values
 * keep one order.
 */
#include "features/materials/desktop_material_standard_export.h"

#include "features/materials/desktop_material_standard_columns.h"

const QStringList &DesktopMaterialStandardExport::headers()
{
    static const QStringList titles = materialStandardColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopMaterialStandardExport::cellsOf(const DesktopMaterialStandard &material)
{
    return materialStandardColumns().columns().exportCellsOf(material);
}
