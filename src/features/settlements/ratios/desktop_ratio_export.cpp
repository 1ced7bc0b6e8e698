/*
 * Takes the workbook's headers and cells from the shared ratio columns, adding only which of them
 * hold numbers.
 */
#include "features/settlements/ratios/desktop_ratio_export.h"

#include "features/settlements/ratios/desktop_ratio_columns.h"

const QStringList &DesktopRatioExport::headers()
{
    static const QStringList titles = ratioColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopRatioExport::cellsOf(const DesktopRatio &ratio)
{
    return ratioColumns().columns().exportCellsOf(ratio);
}

QList<int> DesktopRatioExport::numberColumns()
{
    // Counted from zero: code is 0, name is 1, value is 2.
    return {2};
}
