#pragma once

#include "core/decimal.h"
#include "features/settlements/desktop_settlement_records.h"
#include "features/settlements/settlement_capability.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the settlement form counts for a typed amount: the text without its blanks around and every
// ",", read as a decimal (a sign and an exponent taken), rounded to cents half away from zero; 0 for a
// text that reads as no number. Its checks (the controller's rules) refuse what a save may not send.
Decimal settlementAmount(const QString &text);

// What the settlement form reckons with: the typed amounts as settlementAmount counts them, the
// project's service figures, the chosen ratios and the bonus lines.
struct SettlementFigureInputs
{
    DesktopSettlementCapability capability;
    std::optional<Decimal> receivable;
    std::optional<Decimal> laborTyped;
    std::optional<Decimal> materialTyped;
    std::optional<Decimal> otherTyped;
    // The selected project's figures of automatic kinds, 0 for the others.
    Decimal laborService;
    Decimal materialService;
    Decimal payment;
    Decimal reimbursement;
    Decimal costEntry;
    std::optional<Decimal> allocatedRatio;
    std::optional<Decimal> bonusRatio;
    // Each bonus line's amount.
    QList<std::optional<Decimal>> bonusLines;
};

// The settlement's figures, exact: derived amounts rounded to cents half away from zero, sums kept as
// added.
struct SettlementFigures
{
    Decimal receivable;
    Decimal displayLaborCost;
    Decimal displayMaterialCost;
    Decimal manualOtherCost;
    Decimal allocatedCost;
    Decimal totalCost;
    Decimal profit;
    // Profit over receivable as a percentage of two decimals, from the exact quotient; none without a
    // receivable above 0.
    std::optional<Decimal> profitPercent;
    Decimal bonusTotal;
    Decimal allocatedBonusTotal;

    bool hasProfit() const { return profit > Decimal(); }
    bool hasBonus() const { return bonusTotal > Decimal(); }

    static SettlementFigures of(const SettlementFigureInputs &inputs);
};

// "¥ " when asked, the sign of the rounded value, the whole part grouped by "," in threes, two
// decimals: ¥ 1,000,000.00; -0.004 reads 0.00.
QString formatSettlementAmount(const Decimal &value, bool symbol = false);
// The fraction as a percentage with two decimals and "%": 0.05 reads 5.00%.
QString settlementPercentText(const Decimal &fraction);
// The ratio's name and its percentage: "项目奖金比例 (5.00%)".
QString settlementRatioLabel(const QString &name, const Decimal &value);
// The profit rate as the preview shows it ("13.90%"): "待计算" without one.
QString settlementProfitRateText(const std::optional<Decimal> &percent);
// The whole bonus split or not: none when the lines add up to the total in cents, else how many cents
// are missing ("奖金金额未分配完毕，还差 0.02 元") or too many ("已分配超过奖金总额，多出 0.01 元").
std::optional<QString> settlementBonusDifference(const Decimal &bonusTotal, const Decimal &allocated);
// The offered ratio a stored value stands for: the first within 0.000001 of it, else one named after
// its percentage ("12.50%") with no id; none without a value.
std::optional<DesktopSettlementRatio> settlementRatioForValue(const QList<DesktopSettlementRatio> &ratios,
                                                              const std::optional<Decimal> &value);
