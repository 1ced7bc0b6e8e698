// Feeds arbitrary text to Decimal::parse and Decimal::parsePlain. A plain amount is also a number of
// the same value and scale; a number prints back to itself; rounding, the money texts and the
// arithmetic on it give no sanitizer report.
#include "core/decimal.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

bool same(const Decimal &left, const Decimal &right)
{
    return left == right && left.scale() == right.scale();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Decimal> number = Decimal::parse(text);
    const std::optional<Decimal> plain = Decimal::parsePlain(text);
    if (plain) {
        require(number && same(*number, *plain));
    }
    if (!number) {
        return 0;
    }
    const QString printed = number->toString();
    // The printed form has no exponent, so a large one makes it longer than parse() reads.
    if (printed.size() <= Decimal::maxTextLength) {
        const std::optional<Decimal> again = Decimal::parse(printed);
        require(again && same(*again, *number));
    }
    const Decimal stripped = number->stripTrailingZeros();
    require(stripped == *number && stripped.scale() <= number->scale());
    if (const std::optional<qint64> whole = number->toQint64()) {
        require(Decimal(*whole) == *number);
    }
    (void)number->significantDigits();
    (void)number->toDouble();
    (void)number->toFixed2();
    (void)number->toGroupedFixed2();
    const Decimal rounded = number->round(2, RoundingMode::HalfEven);
    require(rounded.scale() == 2);
    require(same(*number + *number - *number, *number));
    const Decimal square = *number * *number;
    require(square.signum() == (number->isZero() ? 0 : 1));
    if (!number->isZero()) {
        (void)Decimal(1).divide(*number, 2, RoundingMode::Down);
    }
    return 0;
}
