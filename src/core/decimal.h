#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QtGlobal>

#include <gmp.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

// How a value that falls between two results of the wanted scale is resolved.
enum class RoundingMode
{
    // Halves away from zero: 2.345 → 2.35, -2.345 → -2.35.
    HalfUp,
    // Halves to the even neighbour: 2.345 → 2.34, 2.355 → 2.36.
    HalfEven,
    // Drops the discarded digits (toward zero): 2.349 → 2.34, -2.349 → -2.34.
    Down,
};

// An exact decimal number for money and quantities: an arbitrary-precision unscaled integer and a
// scale (the number of fraction digits, never negative), so that value = unscaled × 10^-scale.
// The scale is part of the value's text ("1200.0" stays "1200.0") but not of its numeric value:
// equality, ordering and hashing compare numbers, so 1.0 == 1.00 and -0 == 0.
class Decimal final
{
public:
    // The largest text parse() reads, white space included, and the largest exponent it accepts;
    // both keep hostile input ("1e999999999", thousands of digits) from costing time or memory.
    static constexpr qsizetype maxTextLength = 200;
    static constexpr int maxExponent = 1000;

    // Zero with scale 0; does not allocate.
    Decimal() noexcept;
    explicit Decimal(qint64 value);
    // A binary floating-point value is never a money amount: go through fromJson or parse instead.
    // A 64-bit unsigned value would wrap through qint64: use fromUnsigned.
    template <typename T, std::enable_if_t<std::is_floating_point_v<T> ||
                                               (std::is_unsigned_v<T> && sizeof(T) >= sizeof(qint64)),
                                           int> = 0>
    Decimal(T) = delete;

    Decimal(const Decimal &other);
    Decimal(Decimal &&other) noexcept;
    Decimal &operator=(const Decimal &other);
    Decimal &operator=(Decimal &&other) noexcept;
    ~Decimal();

    static Decimal fromUnsigned(quint64 value);
    // unscaled × 10^-scale, so fromUnscaled(1234, 2) is 12.34; throws ArgumentError for a negative scale.
    static Decimal fromUnscaled(qint64 unscaled, int scale);

    // Reads [white space][+|-]digits[.digits][(e|E)[+|-]digits][white space], with at least one
    // digit before or after the point: "12", "-3.50", ".5", "5.", "1.5e3" and "2E-2" are numbers.
    // The scale is the number of fraction digits less the exponent, at least 0 ("1.50e1" is 15.0,
    // "1.5e3" is 1500). Only ASCII digits count. Empty text, a lone sign or point, "nan", "inf",
    // hexadecimal, grouping commas, blanks inside, several points, text longer than maxTextLength
    // and exponents beyond ±maxExponent give nullopt.
    static std::optional<Decimal> parse(QStringView text);
    // Reads a plain amount as a form takes it: ASCII digits, optionally a point and more digits,
    // nothing else ("12", "0.50"); a sign, blanks, an exponent, grouping, a lone or trailing point
    // (".5", "5.") and "NaN" give nullopt. Callers trim what the user typed first.
    static std::optional<Decimal> parsePlain(QStringView text);
    // As parse(), but throws FormatError for text that is not a number.
    static Decimal fromText(QStringView text);
    // A string is parsed; an integer is taken exactly; a floating-point number is read from its
    // shortest round-trip text (0.1 gives exactly 0.1, 1200.0 gives 1200.0), never from the
    // binary value's full expansion. NaN, infinities and every other type give nullopt.
    static std::optional<Decimal> fromJson(const Json &value);

    int scale() const { return m_scale; }
    bool isZero() const;
    bool isNegative() const;
    // -1, 0 or 1.
    int signum() const;

    Decimal operator-() const;
    Decimal abs() const;

    // Exact; the scale of a sum or difference is the larger scale, that of a product the sum of scales.
    Decimal &operator+=(const Decimal &other);
    Decimal &operator-=(const Decimal &other);
    Decimal &operator*=(const Decimal &other);
    friend Decimal operator+(Decimal left, const Decimal &right);
    friend Decimal operator-(Decimal left, const Decimal &right);
    friend Decimal operator*(Decimal left, const Decimal &right);

    // The quotient rounded to exactly `scale` fraction digits (150 ÷ 360 at 2 gives 0.42).
    // Throws StateError when the divisor is zero and ArgumentError for a negative scale.
    Decimal divide(const Decimal &divisor, int scale, RoundingMode mode = RoundingMode::HalfUp) const;
    // The value with exactly `places` fraction digits: fewer digits are rounded by `mode`, more
    // places than present extend the scale (12 at 2 places is 12.00). Throws ArgumentError when
    // places is negative.
    Decimal round(int places, RoundingMode mode = RoundingMode::HalfUp) const;
    // The same number with the fewest fraction digits (1200.0 → 1200, 0.500 → 0.5, 0.00 → 0).
    Decimal stripTrailingZeros() const;
    // The digits from the first to the last that is not zero (1200 → 2, 0.0305 → 3, 12.50 → 3; zero
    // has none): a double keeps a value exactly only when it has at most 15.
    int significantDigits() const;

    // Plain text without exponent that keeps the scale ("1200.0", "-0.50", "0.00"); zero never
    // carries a minus sign.
    QString toString() const;
    // Rounded half away from zero to exactly `places` fraction digits ("0.005" → "0.01" at 2;
    // "-0.004" → "0.00", never "-0.00").
    QString toFixed(int places) const;
    // The money form: toFixed(2).
    QString toFixed2() const;
    // toFixed2 with the integer digits grouped by "," in threes from the right ("-1,234,567.80").
    QString toGroupedFixed2() const;

    // The nearest double, for charts and for the service's JSON numbers only: money is never
    // computed through it. A magnitude beyond the double range gives ±infinity, a tiny one 0.
    double toDouble() const;
    // The value when it is a whole number within the qint64 range; nullopt otherwise (round a
    // fraction away first when truncation is wanted).
    std::optional<qint64> toQint64() const;

    friend bool operator==(const Decimal &left, const Decimal &right);
    friend std::weak_ordering operator<=>(const Decimal &left, const Decimal &right);

private:
    mpz_t m_unscaled;
    int m_scale = 0;
};

// Equal numbers hash alike whatever their scale.
size_t qHash(const Decimal &value, size_t seed = 0) noexcept;

template <>
struct std::hash<Decimal>
{
    size_t operator()(const Decimal &value) const noexcept { return qHash(value); }
};
