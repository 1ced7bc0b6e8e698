#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/materials/desktop_material_standard_repository.h"

using DesktopMaterialStandardControllerBase =
    DesktopBaseDataRecordController<DesktopMaterialStandard, DesktopMaterialStandardQuery,
                                    DesktopMaterialStandardRepository>;

// The state behind the material standard page and its export for the life of the signed-in
// workspace: the applied query and its page of materials, the selected material, and one save or
// delete at a time. Sorts by the six columns but the remark.
class DesktopMaterialStandardController final : public DesktopMaterialStandardControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialStandardController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopMaterialStandardController(
        DesktopMaterialStandardRepository repository = DesktopMaterialStandardRepository(),
        QObject *parent = nullptr);
    ~DesktopMaterialStandardController() override;

    // The sorted columns of its table (`materialStandardColumns()`): "materialName", "unitName",
    // "materialType", "standardPrice", "safeStock", "status".
    static QStringList sortColumns();
    // The form's check (checkForm): throws ArgumentError or FormatError with the message the form shows.
    static void checkMaterial(const DesktopMaterialStandard &material);

protected:
    QString idOf(const DesktopMaterialStandard &material) const override;
    // Type "consumable", price and safe stock "0", status "enabled".
    DesktopMaterialStandard blankForm() const override;
    // In order: "物料名称、单位、物料类型和状态不能为空" for a blank name, unit, type or status; the amount
    // rule's "请输入有效数值" for the price, then the safe stock; "标准单价必须大于0" and "安全库存不能小于0"
    // on the rounded values.
    void checkForm(const DesktopMaterialStandard &material) const override;
};
