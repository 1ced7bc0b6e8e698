#pragma once

#include "core/json.h"

#include <QtCore/QString>

// A project payment as the approval detail shows it. Every text is the value's text form as sent
// (untrimmed), empty when absent or null; codes stay raw.
struct ProjectPaymentDetailVo
{
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // The applicant.
    QString createByName;
    QString submitDate;
    QString deptName;
    QString paymentAmount;
    // Code of "erp_payment_method".
    QString paymentMethod;
    // Code of "erp_project_payment_stage".
    QString paymentStage;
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

    static ProjectPaymentDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectPaymentDetailVo &, const ProjectPaymentDetailVo &) = default;
};
