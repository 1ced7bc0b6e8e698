#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A project as the approval detail shows it. Every value keeps its text form untrimmed; an optional
// field is absent when the value is absent, null or empty.
struct ProjectDetailVo
{
    QString projectId;
    QString projectName;
    QString clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> projectManagerName;
    std::optional<QString> laborCost;
    std::optional<QString> materialCost;
    std::optional<QString> paymentAmount;
    std::optional<QString> reimbursementAmount;
    std::optional<QString> establishDate;
    std::optional<QString> initialProjectAmount;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;
    std::optional<QString> contractFinalPaymentTime;
    // Code of "erp_project_status".
    QString projectStatus;
    // Code of "erp_approve_status".
    QString approveStatus;
    // The comma-separated object-storage ids of the attachments.
    std::optional<QString> attachmentUrl;
    std::optional<QString> finalReceivableAmount;
    std::optional<QString> totalCostAmount;
    std::optional<QString> profitAmount;
    // Code of "erp_invoice_status".
    std::optional<QString> invoiceStatus;
    // Code of "erp_receipt_status".
    std::optional<QString> receiptStatus;
    std::optional<QString> remark;

    static ProjectDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectDetailVo &, const ProjectDetailVo &) = default;
};
