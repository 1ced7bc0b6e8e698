/*
 * Turns decimal amounts into JSON numbers and gives none rather than a number that differs from
 * the decimal; typed text is parsed and rounded first, then takes the same path as a ready
 * decimal.
 */
#include "features/av/av_amount.h"

#include "core/decimal.h"

#include <charconv>
#include <cmath>

namespace {

// Up to 15 significant decimal digits survive a double unchanged.
constexpr int exactDoubleDigits = 15;

// Sign, point and outer zeros do not count: "1200.50" gives the digits 120050, then 12005, so 5.
// Zero gives 0.
int significantDigits(const QString &plain)
{
    QString digits;
    for (const QChar c : plain) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0')) {
        ++first;
    }
    qsizetype last = digits.size();
    while (last > first && digits.at(last - 1) == QLatin1Char('0')) {
        --last;
    }
    return int(last - first);
}

} // namespace

std::optional<Json> avAmountNumber(const QString &text)
{
    const std::optional<Decimal> parsed = Decimal::parse(text.trimmed());
    if (!parsed) {
        return std::nullopt;
    }
    const Decimal rounded = parsed->round(2, RoundingMode::HalfUp);
    // The sign is tested after rounding: "0.004" becomes 0.00 and is refused, while "0.005"
    // becomes 0.01 and passes.
    if (rounded.signum() <= 0) {
        return std::nullopt;
    }
    return avExactAmountNumber(rounded);
}

std::optional<Json> avExactAmountNumber(const Decimal &amount)
{
    const QByteArray plain = amount.toString().toLatin1();
    if (significantDigits(QString::fromLatin1(plain)) > exactDoubleDigits) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(plain.constData(), plain.constData() + plain.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return Json(value);
}
