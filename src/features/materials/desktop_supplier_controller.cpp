/*
 * Supplies the supplier's part of the shared record controller: sort names from the column table,
 * the record id, the starting form and the form check.
 */
#include "features/materials/desktop_supplier_controller.h"

#include "core/errors.h"
#include "features/materials/desktop_supplier_columns.h"

DesktopSupplierController::DesktopSupplierController(DesktopSupplierRepository repository, QObject *parent)
    : DesktopSupplierControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords(DesktopSupplierController::sortColumns(),
                                          QStringLiteral("供应商详情与当前记录不一致")),
          parent)
{}

DesktopSupplierController::~DesktopSupplierController() = default;

QStringList DesktopSupplierController::sortColumns()
{
    return supplierColumns().columns().sortNames();
}

QString DesktopSupplierController::idOf(const DesktopSupplier &supplier) const
{
    return supplier.partnerId;
}

DesktopSupplier DesktopSupplierController::blankForm() const
{
    // Only the status is preset, so an untouched form still fails checkForm for its empty name.
    DesktopSupplier supplier;
    supplier.status = QStringLiteral("enabled");
    return supplier;
}

void DesktopSupplierController::checkForm(const DesktopSupplier &supplier) const
{
    // A name of spaces alone counts as blank. A blank status is refused here although toJson would
    // write it as "enabled", so a form passing this check has its status chosen explicitly.
    if (supplier.partnerName.trimmed().isEmpty() || supplier.status.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("supplier"), QStringLiteral("供应商名称和状态不能为空"));
    }
}
