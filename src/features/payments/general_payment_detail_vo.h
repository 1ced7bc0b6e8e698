#pragma once

#include "core/json.h"

#include <QtCore/QString>

// A general (company) payment as the approval detail shows it. Every text is the value's text form
// as sent (untrimmed), empty when absent or null; codes stay raw.
struct GeneralPaymentDetailVo
{
    // The applicant.
    QString createByName;
    // Code of "erp_admin_fee_type".
    QString feeType;
    QString paymentAmount;
    // Code of "erp_payment_method".
    QString paymentMethod;
    QString supplierName;
    QString payeeName;
    QString bankName;
    QString bankAccount;
    QString createTime;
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

    static GeneralPaymentDetailVo fromJson(const Json &map);

    friend bool operator==(const GeneralPaymentDetailVo &, const GeneralPaymentDetailVo &) = default;
};
