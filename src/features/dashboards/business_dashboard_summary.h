#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/dashboards/dashboard_amount.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

// One administrative fee total of the factory summary.
struct BusinessDashboardFeeItem
{
    QString feeType;
    Decimal totalAmount;

    // "feeType" in its text form (absent or null: empty); "totalAmount" read leniently.
    static BusinessDashboardFeeItem fromJson(const Json &map);
};

// The factory domain's business summary of one period, read leniently: a missing or malformed number
// is 0, and fee items that are not objects are skipped. Amounts are exact decimals read from the
// shortest text of the service's number, so a total never carries a double's binary rounding.
struct BusinessDashboardSummary
{
    qint64 projectCount = 0;
    qint64 processingProjectCount = 0;
    qint64 settledProjectCount = 0;
    qint64 closedProjectCount = 0;
    // Every total of dashboardAmounts(), 0 when the service sent none.
    QMap<DashboardAmount, Decimal> amounts;
    QList<BusinessDashboardFeeItem> adminExpenseItems;

    Decimal amount(DashboardAmount which) const { return amounts.value(which); }

    static BusinessDashboardSummary fromJson(const Json &map);

    // A JSON number's integer part (toward zero); any other value's text parsed as an integer; else 0.
    static qint64 parseCount(const Json &value);
    // A JSON number by its shortest text; any other value's text parsed as a decimal; else 0.
    static Decimal parseAmount(const Json &value);
};
