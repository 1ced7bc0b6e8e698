#pragma once

#include "features/materials/desktop_material_standard_export.h"
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopMaterialStandardController;
class DesktopWorkspaceContextController;

// What the shell hands the material standard page.
struct DesktopMaterialStandardPageInputs
{
    // Shell-owned, outlives the page.
    DesktopMaterialStandardController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The create, edit, delete and export rights of "base_material_standard".
    DesktopBaseDataAccess access;
    // Told while a save or delete runs.
    std::function<void(bool busy)> busy;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopMaterialStandardExport()> newExport;
};

// The fields of the material standard dialogs: "物料基础信息" (name, unit, type), "价格与状态" (the price
// and safe stock steppers, status) and "备注信息", labels 88 wide.
const DesktopBaseDataFieldLayout &materialStandardFieldLayout();
// A material as its dialogs hold it, and back.
DesktopBaseDataValues materialStandardValues(const DesktopMaterialStandard &material);
DesktopMaterialStandard materialStandardOf(const DesktopBaseDataValues &values);

// The base-data page "物料标准": the name, unit, type and status filters, the materials with their type
// and status tags and two-decimal amounts (sortable but the remark, columns chosen by the user), the
// detail, form and delete dialogs and the export.
class DesktopMaterialStandardPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialStandardPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-material-standard");

    explicit DesktopMaterialStandardPage(DesktopMaterialStandardPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopMaterialStandardPage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopMaterialStandardPageInputs &inputs);
};
