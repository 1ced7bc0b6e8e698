#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The receipt state of one project of the marked invoice.
struct ReceiptMarkItemVo
{
    // Code of "erp_receipt_status"; none when missing or null.
    std::optional<QString> receiptStatus;

    static ReceiptMarkItemVo fromJson(const Json &map);

    friend bool operator==(const ReceiptMarkItemVo &, const ReceiptMarkItemVo &) = default;
};

// Received payments marked against an issued invoice. Values are their text forms, none when missing
// or null unless said otherwise.
struct ReceivableReceiptMarkVo
{
    std::optional<QString> invoiceAmount;
    // Received so far, this mark included.
    std::optional<QString> receivedAmount;
    std::optional<QString> unreceivedAmount;
    // The object elements of "receiptItems"; a member that is no list gives none.
    QList<ReceiptMarkItemVo> receiptItems;
    // "Y" once the mark has taken effect, "N" before; the empty text when missing.
    QString appliedFlag;
    std::optional<QString> appliedTime;
    // Code of "erp_bill_status"; the empty text when missing.
    QString status;
    // Code of "erp_approve_status"; the empty text when missing.
    QString approveStatus;
    std::optional<QString> remark;
    std::optional<QString> createTime;

    static ReceivableReceiptMarkVo fromJson(const Json &map);

    friend bool operator==(const ReceivableReceiptMarkVo &, const ReceivableReceiptMarkVo &) = default;
};
