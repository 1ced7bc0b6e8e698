#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/materials/desktop_supplier_repository.h"

using DesktopSupplierControllerBase =
    DesktopBaseDataRecordController<DesktopSupplier, DesktopSupplierQuery, DesktopSupplierRepository>;

// The state behind the supplier page and its export for the life of the signed-in workspace: the
// applied query and its page of suppliers, the selected supplier, and one save or delete at a time.
// Sorts by the seven columns but the remark.
class DesktopSupplierController final : public DesktopSupplierControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSupplierController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopSupplierController(DesktopSupplierRepository repository = DesktopSupplierRepository(),
                                       QObject *parent = nullptr);
    ~DesktopSupplierController() override;

    // The sorted columns of its table (`supplierColumns()`): "partnerName", "principalName",
    // "contactPhone", "bankName", "bankAccount", "taxNo", "status".
    static QStringList sortColumns();

protected:
    QString idOf(const DesktopSupplier &supplier) const override;
    // Status "enabled".
    DesktopSupplier blankForm() const override;
    // "供应商名称和状态不能为空" for a blank name or status.
    void checkForm(const DesktopSupplier &supplier) const override;
};
