/*
 * Turns the domain's summary and fee items into the objects the dashboard reads.
 */
#include "features/dashboards/desktop_business_dashboard_summary.h"

DesktopBusinessDashboardFeeItem
DesktopBusinessDashboardFeeItem::fromRoot(const BusinessDashboardFeeItem &item)
{
    DesktopBusinessDashboardFeeItem mirror;
    mirror.m_feeType = item.feeType;
    mirror.m_totalAmount = item.totalAmount;
    return mirror;
}

DesktopBusinessDashboardSummary
DesktopBusinessDashboardSummary::fromRoot(const BusinessDashboardSummary &summary)
{
    DesktopBusinessDashboardSummary mirror;
    // Keeps the whole summary, from which counts and amounts are read later; only the fee items
    // need wrapping, in their given order.
    mirror.m_root = summary;
    for (const BusinessDashboardFeeItem &item : summary.adminExpenseItems) {
        mirror.m_items.append(std::make_shared<const DesktopBusinessDashboardFeeItem>(
            DesktopBusinessDashboardFeeItem::fromRoot(item)));
    }
    return mirror;
}
