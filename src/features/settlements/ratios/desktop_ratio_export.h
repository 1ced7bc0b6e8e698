#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/settlements/ratios/desktop_ratio_repository.h"

// The workbook of every ratio matching a query, in its sort order: the worksheet "比例参数" with the
// code, name, value (a number cell), status and remark.
class DesktopRatioExport final
    : public DesktopBaseDataRecordExport<DesktopRatioExport, DesktopRatioRepository, DesktopRatioQuery>
{
public:
    static inline const QString listName = QStringLiteral("比例参数");
    static constexpr QString DesktopRatio::*idField = &DesktopRatio::ratioId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    // The status as its label ("启用", "停用"), any other code as it came, an empty one empty.
    static QStringList cellsOf(const DesktopRatio &ratio);
    // The value.
    static QList<int> numberColumns();
};
