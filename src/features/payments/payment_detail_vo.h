#pragma once

#include "core/json.h"
#include "core/json_fields.h"

#include <QtCore/QString>

// What the approval details of both payment kinds show alike. Every text is the value's text form as
// sent (untrimmed), empty when absent or null; codes stay raw.
struct PaymentDetailVo
{
    // The applicant.
    QString createByName;
    QString paymentAmount;
    // Code of "erp_payment_method".
    QString paymentMethod;
    QString supplierName;
    QString payeeName;
    QString bankName;
    QString bankAccount;
    // "unissued", "issued" or "not_required".
    QString invoiceStatus;
    QString invoiceType;
    QString taxRate;
    // The comma-separated object-storage ids of the attachments.
    QString attachmentUrl;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    // "unpaid" or "paid".
    QString paymentStatus;
    QString paymentTime;
    QString remark;

    // Reads the shared fields of a detail.
    void readShared(const JsonFields &fields);

    friend bool operator==(const PaymentDetailVo &, const PaymentDetailVo &) = default;
};
