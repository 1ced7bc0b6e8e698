#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One cost entry as the cost entry list and its export show it, in both business domains. Every
// field is the value's text form as sent, empty when absent or null.
struct DesktopProjectCostEntryListRow
{
    // Trimmed, never empty.
    QString costEntryId;
    // "project_payment" or "admin_payment" (a cost of the company itself).
    QString entryType;
    // Empty for a cost of the company.
    QString projectNameSnapshot;
    // The cost type's id.
    QString costType;
    QString costTypeName;
    // As sent; the list shows its day only.
    QString costDate;
    QString costAmount;
    QString paymentMethod;
    QString payeeName;
    QString supplierName;
    QString createByName;
    QString approveStatus;
    QString paymentStatus;
    // The payment application that took the entry up; empty when none did.
    QString paymentApplyId;

    // Throws FormatError "成本录入列表行缺少 costEntryId" when the trimmed id is empty.
    static DesktopProjectCostEntryListRow fromJson(const Json &map);

    // A supplier-credit entry already in the payment chain (applied for, or paid): it cannot be
    // selected, edited or deleted.
    bool isLockedCreditEntry() const;

    friend bool operator==(const DesktopProjectCostEntryListRow &,
                           const DesktopProjectCostEntryListRow &) = default;
};

// One page of the cost entry list.
struct DesktopProjectCostEntryListResult
{
    // In the service's order.
    QList<DesktopProjectCostEntryListRow> rows;
    // Matching entries over all pages, never negative.
    qint64 total = 0;
};
