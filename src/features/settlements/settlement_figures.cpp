/*
 * Computes the figures of the settlement form and words them for display. Typed texts become
 * amounts in cents, and one pass then derives costs, total, profit, profit rate and bonus in that
 * order, each step using the results before it. The remaining functions format those figures,
 * compare the bonus split with its total and match a stored value to an offered ratio. Nothing is
 * kept between calls.
 */
#include "features/settlements/settlement_figures.h"

namespace {

Decimal cents(const Decimal &amount)
{
    return amount.round(2);
}

// In any mode but manual the service figure is taken, hidden included, so a hidden kind counts as
// 0 because the inputs carry 0 for it.
Decimal shownCost(DesktopSettlementCostMode mode, const std::optional<Decimal> &typed, const Decimal &service)
{
    return mode == DesktopSettlementCostMode::manual ? typed.value_or(Decimal()) : service;
}

} // namespace

Decimal settlementAmount(const QString &text)
{
    QString plain = text.trimmed();
    // Commas go wherever they stand, not just between thousands: "1,234.565" gives 1234.57, and
    // "12,34" reads as 1234.
    plain.remove(QLatin1Char(','));
    return cents(Decimal::parse(plain).value_or(Decimal()));
}

SettlementFigures SettlementFigures::of(const SettlementFigureInputs &inputs)
{
    const DesktopSettlementCapability &capability = inputs.capability;
    SettlementFigures figures;
    figures.receivable = inputs.receivable.value_or(Decimal());
    figures.displayLaborCost = shownCost(capability.laborCost, inputs.laborTyped, inputs.laborService);
    figures.displayMaterialCost =
        shownCost(capability.materialCost, inputs.materialTyped, inputs.materialService);
    figures.manualOtherCost = inputs.otherTyped.value_or(Decimal());
    // Rounded before it enters the total, so the total adds up from the amount shown: 333.33 at
    // 0.05 is 16.6665 and counts as 16.67.
    figures.allocatedCost = cents(figures.receivable * inputs.allocatedRatio.value_or(Decimal()));
    Decimal total =
        figures.displayLaborCost + figures.displayMaterialCost + inputs.payment + inputs.reimbursement;
    // The typed other cost is reported in every mode but counts towards the total in manual mode
    // alone.
    if (capability.otherCost == DesktopSettlementCostMode::manual) {
        total += figures.manualOtherCost;
    }
    total += inputs.costEntry;
    total += figures.allocatedCost;
    figures.totalCost = total;
    figures.profit = cents(figures.receivable - figures.totalCost);
    // Multiplied by 100 before dividing, so the rounding falls on the percentage: a profit of 139
    // on 1000 gives 13.90. A loss gives a negative rate.
    if (figures.receivable > Decimal()) {
        figures.profitPercent = (figures.profit * Decimal(100)).divide(figures.receivable, 2);
    }
    // hasProfit reads the profit set above, so this must come after it. Without a profit or the
    // bonus part the total stays 0.
    if (capability.performanceBonus && figures.hasProfit()) {
        figures.bonusTotal = cents(figures.profit * inputs.bonusRatio.value_or(Decimal()));
    }
    // The lines are summed whether or not there is a bonus, and a blank line counts as 0.
    for (const std::optional<Decimal> &line : inputs.bonusLines) {
        figures.allocatedBonusTotal += line.value_or(Decimal());
    }
    return figures;
}

QString formatSettlementAmount(const Decimal &value, bool symbol)
{
    // The rounded value's sign: a value that rounds to zero shows no minus.
    const QString text = value.toGroupedFixed2();
    return symbol ? QStringLiteral("¥ ") + text : text;
}

QString settlementPercentText(const Decimal &fraction)
{
    return (fraction * Decimal(100)).toFixed(2) + QLatin1Char('%');
}

QString settlementRatioLabel(const QString &name, const Decimal &value)
{
    return name + QStringLiteral(" (") + settlementPercentText(value) + QLatin1Char(')');
}

QString settlementProfitRateText(const std::optional<Decimal> &percent)
{
    return percent ? percent->toFixed(2) + QLatin1Char('%') : QStringLiteral("待计算");
}

std::optional<QString> settlementBonusDifference(const Decimal &bonusTotal, const Decimal &allocated)
{
    // Both sides are rounded first, so 100.004 against 100.00 counts as fully split.
    const Decimal difference = cents(bonusTotal) - cents(allocated);
    if (difference > Decimal()) {
        return QStringLiteral("奖金金额未分配完毕，还差 ") + difference.toFixed2() + QStringLiteral(" 元");
    }
    if (difference < Decimal()) {
        // Negated because the wording already says that the amount is too much.
        return QStringLiteral("已分配超过奖金总额，多出 ") + (-difference).toFixed2() + QStringLiteral(" 元");
    }
    return std::nullopt;
}

std::optional<DesktopSettlementRatio> settlementRatioForValue(const QList<DesktopSettlementRatio> &ratios,
                                                              const std::optional<Decimal> &value)
{
    if (!value) {
        return std::nullopt;
    }
    // The comparison is strict and the first match in list order wins: 0.0500004 is taken as an
    // offered 0.05, while a difference of exactly 0.000001 is no match.
    const Decimal tolerance = Decimal::fromUnscaled(1, 6);
    for (const DesktopSettlementRatio &ratio : ratios) {
        if ((ratio.value - *value).abs() < tolerance) {
            return ratio;
        }
    }
    return DesktopSettlementRatio{QString(), settlementPercentText(*value), *value};
}
