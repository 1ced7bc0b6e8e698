#include "features/system_config/desktop_system_config_export.h"

const QStringList &DesktopSystemConfigExport::headers()
{
    static const QStringList titles{QStringLiteral("参数名称"), QStringLiteral("参数键名"),
                                    QStringLiteral("参数键值"), QStringLiteral("系统内置"),
                                    QStringLiteral("备注"),     QStringLiteral("创建时间")};
    return titles;
}

QStringList DesktopSystemConfigExport::cellsOf(const DesktopSystemConfig &config)
{
    return {config.configName, config.configKey, config.configValue, builtInLabel(config.configType),
            config.remark,     config.createTime};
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
