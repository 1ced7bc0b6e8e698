#include "core/money_amount.h"

#include <QtCore/QString>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Integer digits grouped by "," in threes ("1,280"): the first group of one to three digits, every
// later one of exactly three.
bool isGroupedWhole(QStringView whole)
{
    const qsizetype first = whole.indexOf(QLatin1Char(','));
    if (first < 1 || first > 3) {
        return false;
    }
    for (qsizetype at = first; at < whole.size(); at += 4) {
        if (whole.at(at) != QLatin1Char(',') || at + 4 > whole.size()) {
            return false;
        }
        for (qsizetype digit = at + 1; digit < at + 4; ++digit) {
            if (!isAsciiDigit(whole.at(digit))) {
                return false;
            }
        }
    }
    for (qsizetype digit = 0; digit < first; ++digit) {
        if (!isAsciiDigit(whole.at(digit))) {
            return false;
        }
    }
    return true;
}

// The digits of the unscaled value: every digit from the first non-zero one on, trailing zeros
// included, as "1200" holds four.
int precisionOf(const Decimal &amount)
{
    const QString text = amount.abs().toString();
    int digits = 0;
    bool started = false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c)) {
            continue;
        }
        started = started || c != QLatin1Char('0');
        digits += started ? 1 : 0;
    }
    return digits;
}

} // namespace

namespace MoneyAmount {

std::optional<Decimal> parse(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? trimmed : trimmed.first(point);
    QString plain;
    if (whole.contains(QLatin1Char(','))) {
        if (!isGroupedWhole(whole)) {
            return std::nullopt;
        }
        plain = whole.toString().remove(QLatin1Char(',')) + trimmed.sliced(whole.size()).toString();
    } else {
        plain = trimmed.toString();
    }
    std::optional<Decimal> amount = Decimal::parsePlain(plain);
    if (!amount || !fits(*amount)) {
        return std::nullopt;
    }
    return amount;
}

std::optional<Decimal> parsePositive(QStringView text)
{
    std::optional<Decimal> amount = parse(text);
    return amount && amount->signum() > 0 ? amount : std::nullopt;
}

QString plainText(QStringView text)
{
    const std::optional<Decimal> amount = parse(text);
    return amount ? amount->toString() : text.trimmed().toString();
}

bool fits(const Decimal &amount)
{
    // Trailing zeros of the fraction hold no cent ("12.350" is 12.35, as a service may store it).
    const Decimal value = amount.stripTrailingZeros();
    return value.scale() <= maxFractionDigits && precisionOf(value) <= maxDigits;
}

} // namespace MoneyAmount
