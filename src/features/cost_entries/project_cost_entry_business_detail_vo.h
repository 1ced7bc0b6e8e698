#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One stored cost entry as the approval detail and the list's detail dialog show it. Every text is
// the value's text form trimmed, empty when absent or null; codes stay raw.
struct ProjectCostEntryBusinessDetailVo
{
    std::optional<QString> costEntryId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // "project_payment" or "admin_payment" (a cost of the company itself).
    QString entryType;
    // The cost type's id or kind code.
    QString costType;
    QString costTypeName;
    QString costAmount;
    QString costDate;
    QString paymentMethod;
    QString supplierName;
    QString payeeName;
    QString bankName;
    QString bankAccount;
    QString paymentStatus;
    // The comma-separated object-storage ids of the attachments.
    QString attachmentUrl;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    QString createByName;
    QString remark;
    QString createTime;

    static ProjectCostEntryBusinessDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectCostEntryBusinessDetailVo &,
                           const ProjectCostEntryBusinessDetailVo &) = default;
};
