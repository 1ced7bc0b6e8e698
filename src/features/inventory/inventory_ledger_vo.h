#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One stock ledger row: a stock entry or a consumption of one material.
struct InventoryLedgerVo
{
    QString ledgerId;
    QString materialId;
    QString materialName;
    QString unitName;
    std::optional<QString> projectId;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    // "inbound" or "outbound".
    QString operationType;
    QString refBillNo;
    Decimal quantity;
    // The stock after this movement.
    Decimal currentStock;
    Decimal unitPrice;
    Decimal totalAmount;
    // "draft", "submitted", "completed", "voided" or "settled".
    QString status;
    // "not_submitted", "pending", "approved" or "rejected".
    QString approveStatus;
    // Present once the row has entered a workflow.
    std::optional<QString> flowInstanceId;
    QString createBy;
    // The applicant.
    QString createByName;
    // The service's date-time text, unchanged.
    QString createTime;

    // A text member holding anything but a text or null throws TypeError; numbers that cannot be
    // read are 0.
    static InventoryLedgerVo fromJson(const Json &map);

    friend bool operator==(const InventoryLedgerVo &, const InventoryLedgerVo &) = default;
};
