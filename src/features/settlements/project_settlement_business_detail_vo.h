#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One line of a settlement's bonus split; texts trimmed, empty when absent.
struct ProjectSettlementBonusDetailVo
{
    QString userName;
    QString deptName;
    QString bonusAmount;

    static ProjectSettlementBonusDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectSettlementBonusDetailVo &,
                           const ProjectSettlementBonusDetailVo &) = default;
};

// A stored settlement as the approval detail shows it. Every text is the value's text form
// trimmed, empty when absent or null; it never fails on missing or odd values.
struct ProjectSettlementBusinessDetailVo
{
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString settlementDate;
    QString finalReceivableAmount;
    QString totalCostAmount;
    QString laborCost;
    QString materialCost;
    // The comma-separated object-storage ids of each kind's evidence files.
    QString laborAttachmentUrl;
    QString materialAttachmentUrl;
    QString otherAttachmentUrl;
    QString paymentAmount;
    QString reimbursementAmount;
    QString otherCost;
    QString costEntryAmount;
    QString allocatedCost;
    QString profitAmount;
    // A fraction such as 0.15, or a percent text.
    QString bonusRate;
    QString bonusAmount;
    // The object elements of "bonusItems", in order.
    QList<ProjectSettlementBonusDetailVo> bonusItems;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    QString remark;
    QString createTime;

    static ProjectSettlementBusinessDetailVo fromJson(const Json &map);

    friend bool operator==(const ProjectSettlementBusinessDetailVo &,
                           const ProjectSettlementBusinessDetailVo &) = default;
};
