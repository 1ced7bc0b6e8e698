#pragma once

#include "core/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

// A project payment as the form sends it and reads it back for editing. Nothing is trimmed when
// held or read; toJson trims every text it writes.
struct ErpProjectPaymentBo
{
    // Absent for a new application.
    std::optional<QString> paymentId;
    QString projectId;
    // Decimal text as the user typed it; sent as text, never as a number.
    QString paymentAmount;
    // Code of "erp_payment_method".
    QString paymentMethod;
    // "Y" when a central-procurement supplier is paid on credit, else "N".
    QString centralSupplierFlag = QStringLiteral("N");
    QString payeeName;
    // Local time, or UTC; held to the millisecond.
    QDateTime submitDate;
    // True when a read record had no readable "submitDate" and submitDate is the moment of reading:
    // an edit form starts without a date rather than offering that moment as the stored one.
    bool submitDateMissing = false;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    // The department's path label, or its label.
    std::optional<QString> deptName;
    // Supplier credit only.
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    // "unissued", "issued" or "not_required".
    std::optional<QString> invoiceStatus;
    // Code of "erp_invoice_type"; "not_required" when no invoice is needed.
    std::optional<QString> invoiceType;
    // Code of "erp_tax_rate"; "none" when no invoice is needed.
    std::optional<QString> taxRate;
    // Code of "erp_project_payment_stage"; "all_issued" for cash and reserve fund payments.
    std::optional<QString> paymentStage;
    // The attachments' object-storage ids joined by ",".
    std::optional<QString> attachmentUrl;
    std::optional<QString> remark;
    // The stored record's codes, carried back unchanged on edit.
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    // "paymentId" when it has text; "projectId", "paymentAmount", "paymentMethod",
    // "centralSupplierFlag", "payeeName" and "submitDate" always; then the optional texts that have
    // text, in the record's order. Every text trimmed; the date as ISO 8601 with milliseconds, no
    // zone for local time and "Z" for UTC (another offset is written as UTC).
    Json toJson() const;
    // A stored record for editing: the four required texts empty and the flag "N" when absent, the
    // optional texts absent when absent; numbers in their decimal text. A missing or unreadable
    // "submitDate" gives the current local time and sets submitDateMissing.
    static ErpProjectPaymentBo fromJson(const Json &map);

    // The service's date-time: the text form trimmed, its first blank read as "T", then ISO 8601
    // (a date alone is midnight, local time unless a zone is given; an offset gives UTC). Text that
    // is empty or not exactly such a date, or names a day or time that does not exist, gives none.
    static std::optional<QDateTime> readDate(const Json &value);

    friend bool operator==(const ErpProjectPaymentBo &, const ErpProjectPaymentBo &) = default;
};
