#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/dashboards/dashboard_summary_view.h"

#include <QtCore/QMap>

#include <optional>

// One administrative fee total of the av summary: an exact decimal.
class AvDashboardFee final : public DashboardFeeView
{
public:
    AvDashboardFee(QString feeType, Decimal totalAmount);

    QString feeType() const override { return m_feeType; }
    const Decimal &totalAmount() const { return m_totalAmount; }
    QString amountText() const override { return m_totalAmount.toFixed2(); }

private:
    QString m_feeType;
    Decimal m_totalAmount;
};

// The av domain's business summary of one period, read strictly: any malformed field fails the whole
// read with a FormatError naming the area. The unissued total may be unknown when the service says it
// is not exact; it then shows "待分摊".
class AvDashboardSummary final : public DashboardSummaryView
{
public:
    static AvDashboardSummary fromJson(const Json &map);

    qint64 projectCount() const override { return m_counts[0]; }
    qint64 processingProjectCount() const override { return m_counts[1]; }
    qint64 settledProjectCount() const override { return m_counts[2]; }
    qint64 closedProjectCount() const override { return m_counts[3]; }
    bool unissuedAmountExact() const { return m_unissuedAmountExact; }
    // None only for totalUnissuedAmount when the service sent none and said it is not exact.
    std::optional<Decimal> amount(DashboardAmount which) const;
    QString amountText(DashboardAmount amount) const override;
    QList<std::shared_ptr<const DashboardFeeView>> adminExpenseItems() const override { return m_items; }

    // "待分摊"
    static QString unallocatedText();

private:
    qint64 m_counts[4] = {0, 0, 0, 0};
    bool m_unissuedAmountExact = true;
    QMap<DashboardAmount, Decimal> m_amounts;
    QList<std::shared_ptr<const DashboardFeeView>> m_items;
};
