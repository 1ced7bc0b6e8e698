#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One line of a labour report worked out exactly: the entered shifts, overtime hours and price per
// shift, the overtime as shifts, the hours worked and the amount. Every value is rounded to two
// places half away from zero where it is obtained, and the amount is taken from the rounded overtime
// shifts, so the live cells, the totals and the payload always agree.
class LaborAccountingCalculation final
{
public:
    // The shift lengths a form calculates with while it knows no rule.
    static constexpr int defaultNormalShiftMinutes = 480;
    static constexpr int defaultOvertimeShiftMinutes = 360;

    // Throws ArgumentError "班次分钟数必须大于 0" when a shift length is below one minute. Malformed
    // entries never fail: they count as zero (see readEntry).
    static LaborAccountingCalculation fromInput(const QString &normalShiftCount, int normalShiftMinutes,
                                                const QString &overtimeHours, int overtimeShiftMinutes,
                                                const QString &unitPrice);

    // An entered text as the calculation takes it: trimmed, read as a decimal with an optional sign,
    // point and exponent ("3", ".5", "1.", "1e2"), zero for anything else (an empty text, a lone point
    // or sign, letters, blanks inside, text the bounded decimal reader refuses) and for a negative
    // value, then rounded to two places.
    static Decimal readEntry(const QString &text);
    // A stored entry shown again in a form: the value with exactly two places when the text reads as
    // a decimal (a negative one kept), else the text unchanged.
    static QString normalizedStoredEntry(const QString &text);

    const Decimal &normalShiftCount() const { return m_normalShiftCount; }
    const Decimal &overtimeHours() const { return m_overtimeHours; }
    const Decimal &unitPrice() const { return m_unitPrice; }
    const Decimal &overtimeShiftCount() const { return m_overtimeShiftCount; }
    const Decimal &workHours() const { return m_workHours; }
    const Decimal &amount() const { return m_amount; }

    // Each value with exactly two places and no grouping ("3.00").
    QString normalShiftCountText() const;
    QString overtimeHoursText() const;
    QString unitPriceText() const;
    QString overtimeShiftCountText() const;
    QString workHoursText() const;
    QString amountText() const;

    bool hasPositiveUnitPrice() const;

    // The JSON numbers of the payload, read from the two-place texts (1.50 gives 1.5, 150.00 gives
    // 150.0); the overtime price of a line is its unit price.
    Json overtimeShiftCountJson() const;
    Json overtimeUnitPriceJson() const;

private:
    LaborAccountingCalculation() = default;

    Decimal m_normalShiftCount;
    Decimal m_overtimeHours;
    Decimal m_unitPrice;
    Decimal m_overtimeShiftCount;
    Decimal m_workHours;
    Decimal m_amount;
};

// The hours and the amount of a whole report: the lines' exact sums, rounded to two places at the end.
class LaborAccountingTotals final
{
public:
    static LaborAccountingTotals sum(const QList<LaborAccountingCalculation> &lines);

    const Decimal &workHours() const { return m_workHours; }
    const Decimal &amount() const { return m_amount; }
    QString workHoursText() const;
    QString amountText() const;

private:
    Decimal m_workHours;
    Decimal m_amount;
};
