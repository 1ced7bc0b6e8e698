#pragma once

#include "features/materials/desktop_supplier_export.h"
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopSupplierController;
class DesktopWorkspaceContextController;

// What the shell hands the supplier page.
struct DesktopSupplierPageInputs
{
    // Shell-owned, outlives the page.
    DesktopSupplierController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The create, edit, delete and export rights of "base_supplier".
    DesktopBaseDataAccess access;
    // Told while a save or delete runs.
    std::function<void(bool busy)> busy;
    // A new export for each run; by default over a new repository with the default operations.
    std::function<DesktopSupplierExport()> newExport;
};

// The fields of the supplier dialogs: "基础信息" (name, contact, phone), "财务信息" (bank, account, tax
// number) and "状态与备注", labels 98 wide.
const DesktopBaseDataFieldLayout &supplierFieldLayout();
// A supplier as its dialogs hold it, and back.
DesktopBaseDataValues supplierValues(const DesktopSupplier &supplier);
DesktopSupplier supplierOf(const DesktopBaseDataValues &values);

// The base-data page "供应商": the name, contact and status filters, the suppliers with their status tags
// (sortable but the remark, columns chosen by the user), the detail, form and delete dialogs and the
// export. Rows are ticked only for the batch delete ("删除 n 家").
class DesktopSupplierPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSupplierPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-supplier");

    explicit DesktopSupplierPage(DesktopSupplierPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSupplierPage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopSupplierPageInputs &inputs);
};
