#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The fifteen money totals of a business summary, in their fixed order; each name is its JSON key.
enum class DashboardAmount
{
    totalReceivableAmount,
    totalCostAmount,
    totalProfitAmount,
    enterpriseExpenseAmount,
    enterpriseInvoiceProfitAmount,
    enterpriseReceiptProfitAmount,
    totalIssuedAmount,
    totalReceivedAmount,
    totalUnreceivedAmount,
    totalUnissuedAmount,
    projectPayableAmount,
    purchasePayableAmount,
    totalPayableAmount,
    totalPaidAmount,
    totalUnpaidAmount,
};

// Every total in order.
const QList<DashboardAmount> &dashboardAmounts();
// The JSON key ("totalReceivableAmount").
QString dashboardAmountKey(DashboardAmount amount);
