#pragma once

#include "core/json.h"
#include "features/material_issues/material_issue_item.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A stored warehouse-out or warehouse-in application with its lines. Texts are kept untrimmed;
// absent values read as empty text.
struct MaterialIssueDetailVo
{
    std::optional<QString> issueId;
    std::optional<QString> projectId;
    // The applicant.
    QString createByName;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // Code of "erp_material_operation_type": "inbound" (warehouse-in) or "outbound" (warehouse-out).
    QString operationType;
    QString deptName;
    QString totalAmount;
    QString createTime;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    QString remark;
    QList<MaterialIssueItem> items;

    static MaterialIssueDetailVo fromJson(const Json &map);

    friend bool operator==(const MaterialIssueDetailVo &, const MaterialIssueDetailVo &) = default;
};
