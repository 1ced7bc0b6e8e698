#pragma once

#include "features/dashboards/dashboard_amount.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// One administrative fee total as the dashboard shows it.
class DashboardFeeView
{
public:
    virtual ~DashboardFeeView() = default;
    // The fee type code.
    virtual QString feeType() const = 0;
    virtual QString amountText() const = 0;
};

// One period's business summary as the dashboard page reads it, whichever domain it came from.
class DashboardSummaryView
{
public:
    virtual ~DashboardSummaryView() = default;
    virtual qint64 projectCount() const = 0;
    virtual qint64 processingProjectCount() const = 0;
    virtual qint64 settledProjectCount() const = 0;
    virtual qint64 closedProjectCount() const = 0;
    virtual QString amountText(DashboardAmount amount) const = 0;
    virtual QList<std::shared_ptr<const DashboardFeeView>> adminExpenseItems() const = 0;
};
