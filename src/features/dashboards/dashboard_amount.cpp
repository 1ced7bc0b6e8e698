/*
 * Gives the dashboard's money totals one fixed order and one text key each. The list and the
 * switch are two separate hand-written enumerations of the same values, so a new total has to be
 * added to both as well as to the enum. Left out of the list, it is skipped by code that walks the
 * list; left out of the switch, its key comes back empty.
 */
#include "features/dashboards/dashboard_amount.h"

const QList<DashboardAmount> &dashboardAmounts()
{
    using A = DashboardAmount;
    // Built once on the first call and kept for the rest of the program, so the returned reference
    // stays valid after the call.
    static const QList<DashboardAmount> all{
        A::totalReceivableAmount,
        A::totalCostAmount,
        A::totalProfitAmount,
        A::enterpriseExpenseAmount,
        A::enterpriseInvoiceProfitAmount,
        A::enterpriseReceiptProfitAmount,
        A::totalIssuedAmount,
        A::totalReceivedAmount,
        A::totalUnreceivedAmount,
        A::totalUnissuedAmount,
        A::projectPayableAmount,
        A::purchasePayableAmount,
        A::totalPayableAmount,
        A::totalPaidAmount,
        A::totalUnpaidAmount,
    };
    return all;
}

QString dashboardAmountKey(DashboardAmount amount)
{
    using A = DashboardAmount;
    // Without a default label, a compiler that checks enum switches can point out a total that has
    // no case.
    switch (amount) {
    case A::totalReceivableAmount:
        return QStringLiteral("totalReceivableAmount");
    case A::totalCostAmount:
        return QStringLiteral("totalCostAmount");
    case A::totalProfitAmount:
        return QStringLiteral("totalProfitAmount");
    case A::enterpriseExpenseAmount:
        return QStringLiteral("enterpriseExpenseAmount");
    case A::enterpriseInvoiceProfitAmount:
        return QStringLiteral("enterpriseInvoiceProfitAmount");
    case A::enterpriseReceiptProfitAmount:
        return QStringLiteral("enterpriseReceiptProfitAmount");
    case A::totalIssuedAmount:
        return QStringLiteral("totalIssuedAmount");
    case A::totalReceivedAmount:
        return QStringLiteral("totalReceivedAmount");
    case A::totalUnreceivedAmount:
        return QStringLiteral("totalUnreceivedAmount");
    case A::totalUnissuedAmount:
        return QStringLiteral("totalUnissuedAmount");
    case A::projectPayableAmount:
        return QStringLiteral("projectPayableAmount");
    case A::purchasePayableAmount:
        return QStringLiteral("purchasePayableAmount");
    case A::totalPayableAmount:
        return QStringLiteral("totalPayableAmount");
    case A::totalPaidAmount:
        return QStringLiteral("totalPaidAmount");
    case A::totalUnpaidAmount:
        return QStringLiteral("totalUnpaidAmount");
    }
    // Reached only for a value that matches no case, such as an integer cast to the enum; the key
    // is then a null string.
    return {};
}
