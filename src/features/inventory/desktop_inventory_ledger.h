#pragma once

#include "core/decimal.h"
#include "features/inventory/inventory_ledger_vo.h"

#include <QtCore/QString>

// One ledger row as the screens and the export use it: absent snapshots as empty texts, the codes
// with their labels (an unknown code shows itself).
struct DesktopInventoryLedger
{
    QString id;
    QString projectName;
    QString clientName;
    QString projectManagerName;
    QString materialName;
    QString unitName;
    QString operationCode;
    QString operationLabel;
    Decimal quantity;
    Decimal currentStock;
    Decimal unitPrice;
    Decimal totalAmount;
    QString approvalLabel;
    QString createByName;
    QString createTime;

    static DesktopInventoryLedger fromRoot(const InventoryLedgerVo &root);

    friend bool operator==(const DesktopInventoryLedger &, const DesktopInventoryLedger &) = default;
};
