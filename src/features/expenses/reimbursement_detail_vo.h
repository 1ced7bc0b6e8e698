#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A reimbursement as its approval detail shows it. Texts are kept untrimmed; absent values read as
// empty text.
struct ReimbursementDetailVo
{
    std::optional<QString> projectId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString reimbursementUserName;
    QString reimbursementDate;
    QString loanAmount;
    QString actualExpense;
    QString reimbursementAmount;
    // "unissued", "issued" or "not_required".
    QString invoiceStatus;
    QString invoiceType;
    // "0" when the service sends none; "none" for no tax.
    QString taxRate;
    // The comma-separated object-storage ids of the attachments.
    QString attachmentUrl;
    QString remark;
    // "project" for a project's reimbursement; anything else is the company's.
    QString reimbursementType;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    // "unpaid" or "paid".
    QString paymentStatus;

    static ReimbursementDetailVo fromJson(const Json &map);

    friend bool operator==(const ReimbursementDetailVo &, const ReimbursementDetailVo &) = default;
};
