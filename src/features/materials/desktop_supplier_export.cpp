#include "features/materials/desktop_supplier_export.h"

#include "core/base_data/desktop_base_data_labels.h"

const QStringList &DesktopSupplierExport::headers()
{
    static const QStringList titles{QStringLiteral("供应商名称"), QStringLiteral("联系人"),
                                    QStringLiteral("联系电话"),   QStringLiteral("开户行"),
                                    QStringLiteral("银行账号"),   QStringLiteral("状态"),
                                    QStringLiteral("备注")};
    return titles;
}

QStringList DesktopSupplierExport::cellsOf(const DesktopSupplier &supplier)
{
    return {supplier.partnerName,
            supplier.principalName,
            supplier.contactPhone,
            supplier.bankName,
            supplier.bankAccount,
            DesktopBaseDataLabels::labelOf(DesktopBaseDataLabels::statuses(), supplier.status),
            supplier.remark};
}
