/*
 * Supplies the header row and the text cells of the parameter workbook, both from the one column
 * table behind systemConfigColumns(), so a column changed there changes in the title and the cell
 * alike.
 */
#include "features/system_config/desktop_system_config_export.h"

#include "features/system_config/desktop_system_config_columns.h"

const QStringList &DesktopSystemConfigExport::headers()
{
    static const QStringList titles = systemConfigColumns().columns().exportHeaders();
    return titles;
}

QStringList DesktopSystemConfigExport::cellsOf(const DesktopSystemConfig &config)
{
    return systemConfigColumns().columns().exportCellsOf(config);
}

QString DesktopSystemConfigExport::builtInLabel(const QString &configType)
{
    if (configType == QStringLiteral("Y")) {
        return QStringLiteral("是");
    }
    if (configType == QStringLiteral("N")) {
        return QStringLiteral("否");
    }
    return QStringLiteral("未知状态");
}
