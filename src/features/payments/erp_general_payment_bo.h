#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A general (company) payment as the form sends it and reads it back for editing. Nothing is
// trimmed when held or read; toJson trims every text it writes.
struct ErpGeneralPaymentBo
{
    // Absent for a new application.
    std::optional<QString> paymentId;
    // Code of "erp_admin_fee_type".
    QString feeType;
    // Decimal text as the user typed it; sent as text, never as a number.
    QString paymentAmount;
    // Code of "erp_payment_method".
    QString paymentMethod;
    // Supplier credit only.
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    QString payeeName;
    // May be empty.
    QString bankName;
    QString bankAccount;
    // "unissued", "issued" or "not_required".
    QString invoiceStatus;
    // Code of "erp_invoice_type"; "not_required" when no invoice is needed.
    QString invoiceType;
    // Code of "erp_tax_rate"; "none" when no invoice is needed.
    QString taxRate;
    // The attachments' object-storage ids joined by ",".
    std::optional<QString> attachmentUrl;
    std::optional<QString> remark;
    // The stored record's codes, carried back unchanged on edit.
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    // Every key in the record's order, every text trimmed: the nine required ones always (empty
    // ones as ""), the optional ones only when they have text.
    Json toJson() const;
    // A stored record for editing: the required texts empty when missing or null, the optional
    // ones absent; other values in their text form (a numeric id becomes its decimal text).
    static ErpGeneralPaymentBo fromJson(const Json &map);

    friend bool operator==(const ErpGeneralPaymentBo &, const ErpGeneralPaymentBo &) = default;
};
