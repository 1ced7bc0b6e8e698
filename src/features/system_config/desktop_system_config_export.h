#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/system_config/desktop_system_config_repository.h"

// The workbook of every parameter matching a query: the worksheet "参数设置" with six text columns,
// the built-in flag as "是", "否" or "未知状态".
class DesktopSystemConfigExport final
    : public DesktopBaseDataRecordExport<DesktopSystemConfigExport, DesktopSystemConfigRepository,
                                         DesktopSystemConfigQuery>
{
public:
    static inline const QString listName = QStringLiteral("参数设置");
    static constexpr QString DesktopSystemConfig::*idField = &DesktopSystemConfig::configId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    static QStringList cellsOf(const DesktopSystemConfig &config);
    // "是" for "Y", "否" for "N", "未知状态" for anything else.
    static QString builtInLabel(const QString &configType);
};
