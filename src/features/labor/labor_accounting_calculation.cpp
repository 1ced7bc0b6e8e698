/*
 * Works out one labour line from entered texts in decimal arithmetic and adds finished lines up
 * into report totals. fromInput cleans the three entries through readEntry, then derives overtime
 * shifts, hours and amount from the cleaned values. The text and JSON accessors only format those
 * stored results, so nothing is recalculated later.
 */
#include "features/labor/labor_accounting_calculation.h"

#include "core/errors.h"

namespace {

constexpr int moneyPlaces = 2;

Decimal rounded(const Decimal &value)
{
    return value.round(moneyPlaces, RoundingMode::HalfUp);
}

// The two-place text as a JSON number; the text is what the service stores, so the number is the
// double nearest to it.
Json payloadNumberOf(const Decimal &value)
{
    return Json(Decimal::fromText(value.toFixed2()).toDouble());
}

} // namespace

LaborAccountingCalculation LaborAccountingCalculation::fromInput(const QString &normalShiftCount,
                                                                 int normalShiftMinutes,
                                                                 const QString &overtimeHours,
                                                                 int overtimeShiftMinutes,
                                                                 const QString &unitPrice)
{
    // Checked before any arithmetic, because the overtime length is a divisor below and a zero
    // normal length would silently drop the normal hours.
    if (normalShiftMinutes < 1 || overtimeShiftMinutes < 1) {
        throw ArgumentError(QStringLiteral("shiftMinutes"), QStringLiteral("班次分钟数必须大于 0"));
    }
    LaborAccountingCalculation line;
    line.m_normalShiftCount = readEntry(normalShiftCount);
    line.m_overtimeHours = readEntry(overtimeHours);
    line.m_unitPrice = readEntry(unitPrice);
    const Decimal minutesPerHour(60);
    // Hours become minutes and then shifts: 8.00 hours at 360 minutes a shift is 480 / 360, kept
    // as 1.33.
    line.m_overtimeShiftCount = (line.m_overtimeHours * minutesPerHour)
                                    .divide(Decimal(overtimeShiftMinutes), moneyPlaces, RoundingMode::HalfUp);
    // Multiplying before dividing leaves a single rounding: 1.50 shifts of 480 minutes are 720 /
    // 60 = 12.00 hours.
    const Decimal normalHours = (line.m_normalShiftCount * Decimal(normalShiftMinutes))
                                    .divide(minutesPerHour, moneyPlaces, RoundingMode::HalfUp);
    line.m_workHours = rounded(normalHours + line.m_overtimeHours);
    // Uses the overtime shifts as already rounded: 1.00 + 1.33 shifts at 100.00 give 233.00, while
    // the unrounded quotient would give 233.33 and disagree with the shown shift count.
    line.m_amount = rounded((line.m_normalShiftCount + line.m_overtimeShiftCount) * line.m_unitPrice);
    return line;
}

Decimal LaborAccountingCalculation::readEntry(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative()) {
        return rounded(Decimal());
    }
    return rounded(*value);
}

QString LaborAccountingCalculation::normalizedStoredEntry(const QString &text)
{
    // Unlike readEntry, nothing becomes zero here, so a stored "-5" is shown as "-5.00" although a
    // calculation would count it as zero.
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    return value ? value->toFixed2() : text;
}

QString LaborAccountingCalculation::normalShiftCountText() const
{
    return m_normalShiftCount.toFixed2();
}

QString LaborAccountingCalculation::overtimeHoursText() const
{
    return m_overtimeHours.toFixed2();
}

QString LaborAccountingCalculation::unitPriceText() const
{
    return m_unitPrice.toFixed2();
}

QString LaborAccountingCalculation::overtimeShiftCountText() const
{
    return m_overtimeShiftCount.toFixed2();
}

QString LaborAccountingCalculation::workHoursText() const
{
    return m_workHours.toFixed2();
}

QString LaborAccountingCalculation::amountText() const
{
    return m_amount.toFixed2();
}

bool LaborAccountingCalculation::hasPositiveUnitPrice() const
{
    // Tests the price after rounding, so an entry of "0.004" is 0.00 here and does not count as
    // positive.
    return m_unitPrice.signum() > 0;
}

Json LaborAccountingCalculation::overtimeShiftCountJson() const
{
    return payloadNumberOf(m_overtimeShiftCount);
}

Json LaborAccountingCalculation::overtimeUnitPriceJson() const
{
    return payloadNumberOf(m_unitPrice);
}

LaborAccountingTotals LaborAccountingTotals::sum(const QList<LaborAccountingCalculation> &lines)
{
    Decimal hours;
    Decimal amount;
    // Adds the lines' rounded values, so the totals match what the lines show: three lines of 0.33
    // give 0.99. An empty list gives zero totals.
    for (const LaborAccountingCalculation &line : lines) {
        hours += line.workHours();
        amount += line.amount();
    }
    LaborAccountingTotals totals;
    totals.m_workHours = rounded(hours);
    totals.m_amount = rounded(amount);
    return totals;
}

QString LaborAccountingTotals::workHoursText() const
{
    return m_workHours.toFixed2();
}

QString LaborAccountingTotals::amountText() const
{
    return m_amount.toFixed2();
}
