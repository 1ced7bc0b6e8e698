/*
 * Defines the parameter list's columns as one static table, built on the first call and returned
 * by reference afterwards, so its readers share the same order, titles and widths.
 */
#include "features/system_config/desktop_system_config_columns.h"

#include "features/system_config/desktop_system_config_export.h"

const DesktopBaseDataColumnTable<DesktopSystemConfig> &systemConfigColumns()
{
    using Row = DesktopSystemConfig;
    using Column = DesktopBaseDataColumnOf<Row>;
    // Covers columns that show a text member unchanged. The configType column is written out
    // separately because its cell is a label computed from the stored value, and it does not get
    // the dash for blanks.
    const auto text = [](const QString &key, const QString &title, int flex, QString Row::*member) {
        return Column::of({key, title, flex, QString()}, member).dashedWhenBlank();
    };
    static const DesktopBaseDataColumnTable<Row> table({
        text(QStringLiteral("configName"), QStringLiteral("参数名称"), 3, &Row::configName),
        text(QStringLiteral("configKey"), QStringLiteral("参数键名"), 3, &Row::configKey),
        text(QStringLiteral("configValue"), QStringLiteral("参数键值"), 3, &Row::configValue),
        Column::of({QStringLiteral("configType"), QStringLiteral("系统内置"), 2, QString()},
                   [](const Row &row) { return DesktopSystemConfigExport::builtInLabel(row.configType); }),
        text(QStringLiteral("remark"), QStringLiteral("备注"), 3, &Row::remark),
        text(QStringLiteral("createTime"), QStringLiteral("创建时间"), 4, &Row::createTime),
    });
    return table;
}
