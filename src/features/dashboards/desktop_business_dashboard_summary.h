/*
 * Lets the dashboard page read a domain summary through the neutral view interfaces. The static
 * fromRoot functions copy the source data in, and the getters then answer from that copy, so later
 * changes to the source do not show. Amounts stay exact decimals and are rounded only when their
 * text is asked for.
 */
#pragma once

#include "features/dashboards/business_dashboard_summary.h"
#include "features/dashboards/dashboard_summary_view.h"

// A factory fee total as the dashboard shows it: two decimals, halves away from zero.
class DesktopBusinessDashboardFeeItem final : public DashboardFeeView
{
public:
    static DesktopBusinessDashboardFeeItem fromRoot(const BusinessDashboardFeeItem &item);

    QString feeType() const override { return m_feeType; }
    const Decimal &totalAmount() const { return m_totalAmount; }
    QString amountText() const override { return m_totalAmount.toFixed2(); }

private:
    QString m_feeType;
    Decimal m_totalAmount;
};

// The desktop mirror of a factory summary.
class DesktopBusinessDashboardSummary final : public DashboardSummaryView
{
public:
    static DesktopBusinessDashboardSummary fromRoot(const BusinessDashboardSummary &summary);

    qint64 projectCount() const override { return m_root.projectCount; }
    qint64 processingProjectCount() const override { return m_root.processingProjectCount; }
    qint64 settledProjectCount() const override { return m_root.settledProjectCount; }
    qint64 closedProjectCount() const override { return m_root.closedProjectCount; }
    QString amountText(DashboardAmount amount) const override { return m_root.amount(amount).toFixed2(); }
    // Copies the list but shares the items, which therefore stay valid after the summary is gone.
    QList<std::shared_ptr<const DashboardFeeView>> adminExpenseItems() const override { return m_items; }

private:
    BusinessDashboardSummary m_root;
    // One entry for each fee item of m_root; fromRoot fills both, which keeps them in step.
    QList<std::shared_ptr<const DashboardFeeView>> m_items;
};
