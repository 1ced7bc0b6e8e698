#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One project payment as the list and its export show it, in both business domains. Every field is
// the value's text form as sent, empty when absent or null.
struct DesktopProjectPaymentListRow
{
    // Trimmed, never empty.
    QString paymentId;
    QString projectNameSnapshot;
    QString projectManagerNameSnapshot;
    QString payeeName;
    QString submitDate;
    // Decimal text as sent.
    QString paymentAmount;
    QString paymentMethod;
    QString paymentStage;
    QString invoiceStatus;
    QString createByName;
    QString approveStatus;

    // Throws FormatError "项目付款列表行缺少 paymentId" when the trimmed id is empty.
    static DesktopProjectPaymentListRow fromJson(const Json &map);

    friend bool operator==(const DesktopProjectPaymentListRow &,
                           const DesktopProjectPaymentListRow &) = default;
};

// One page of the project payment list.
struct DesktopProjectPaymentListResult
{
    // In the service's order.
    QList<DesktopProjectPaymentListRow> rows;
    // Matching payments over all pages, never negative.
    qint64 total = 0;
};
