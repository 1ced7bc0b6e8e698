#include "features/materials/desktop_material_standard_export.h"

const QStringList &DesktopMaterialStandardExport::headers()
{
    static const QStringList titles{QStringLiteral("物料名称"), QStringLiteral("单位"),
                                    QStringLiteral("物料类型"), QStringLiteral("标准单价"),
                                    QStringLiteral("安全库存"), QStringLiteral("状态"),
                                    QStringLiteral("备注")};
    return titles;
}

QStringList DesktopMaterialStandardExport::cellsOf(const DesktopMaterialStandard &material)
{
    return {material.materialName,
            material.unitName,
            DesktopBaseDataLabels::labelOf(materialTypeLabels(), material.materialType),
            materialAmountText(material.standardPrice),
            materialAmountText(material.safeStock),
            DesktopBaseDataLabels::labelOf(DesktopBaseDataLabels::statuses(), material.status),
            material.remark};
}
