#include "features/settlements/ratios/desktop_ratio_export.h"

#include "core/base_data/desktop_base_data_labels.h"

const QStringList &DesktopRatioExport::headers()
{
    static const QStringList titles{QStringLiteral("比例编码"), QStringLiteral("比例名称"),
                                    QStringLiteral("比例值"), QStringLiteral("状态"), QStringLiteral("备注")};
    return titles;
}

QStringList DesktopRatioExport::cellsOf(const DesktopRatio &ratio)
{
    return {ratio.ratioCode, ratio.ratioName, ratio.ratioValue.toString(),
            DesktopBaseDataLabels::labelOf(DesktopBaseDataLabels::statuses(), ratio.status), ratio.remark};
}

QList<int> DesktopRatioExport::numberColumns()
{
    return {2};
}
