/*
 * Does exact decimal arithmetic on a GMP integer and a count of fraction digits. Text and JSON
 * numbers enter through parse, which collects the digits into one integer; addition, subtraction
 * and comparison first bring both operands to the larger scale, and divide and round share
 * roundedQuotient for their rounding. The scale stays at zero or above, because parse multiplies
 * out a negative one and the other entry points reject it. Hashing and the whole-number conversion
 * work on the form without trailing fraction zeros, so they depend on the number and not on how it
 * was written.
 */
#include "core/decimal.h"

#include "core/errors.h"

#include <QtCore/QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace {

// A temporary GMP integer released on every path out of the function.
class Mpz final
{
public:
    Mpz() { mpz_init(m_value); }
    ~Mpz() { mpz_clear(m_value); }
    Mpz(const Mpz &) = delete;
    Mpz &operator=(const Mpz &) = delete;

    operator mpz_ptr() { return m_value; }
    operator mpz_srcptr() const { return m_value; }
    // For GMP's macros (mpz_sgn, mpz_odd_p), which take no conversion.
    mpz_srcptr get() const { return m_value; }

private:
    mpz_t m_value;
};

// Through mpz_import rather than mpz_set_si/ui, whose `long` has only 32 bits on Windows.
void setUint64(mpz_ptr target, quint64 value)
{
    // Imports one 8-byte word in the machine's own byte order. The result is never negative, so
    // the caller applies the sign afterwards.
    mpz_import(target, 1, -1, sizeof value, 0, 0, &value);
}

void setInt64(mpz_ptr target, qint64 value)
{
    // Negating as unsigned also works for the smallest qint64, whose magnitude 2^63 does not fit
    // in a qint64.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    setUint64(target, magnitude);
    if (value < 0) {
        mpz_neg(target, target);
    }
}

// target × 10^digits.
void scaleUp(mpz_ptr target, qint64 digits)
{
    // A negative count does not divide: callers scale the other operand instead, so no digits are
    // lost.
    if (digits <= 0) {
        return;
    }
    Mpz factor;
    mpz_ui_pow_ui(factor, 10, static_cast<unsigned long>(digits));
    mpz_mul(target, target, factor);
}

// numerator ÷ denominator rounded to an integer by mode; denominator is not zero.
void roundedQuotient(mpz_ptr quotient, mpz_srcptr numerator, mpz_srcptr denominator, RoundingMode mode)
{
    // The sign comes from the operands because a truncated quotient of zero has lost it: -6 ÷ 10
    // gives 0 with remainder -6, and HalfUp must turn that into -1.
    const bool negative = mpz_sgn(numerator) * mpz_sgn(denominator) < 0;
    Mpz remainder;
    mpz_tdiv_qr(quotient, remainder, numerator, denominator);
    if (mpz_sgn(remainder.get()) == 0 || mode == RoundingMode::Down) {
        return;
    }
    Mpz twice;
    mpz_mul_2exp(twice, remainder, 1);
    // Comparing twice the remainder with the denominator finds the half without fractions. 2345 ÷
    // 10 gives 234 remainder 5, and 10 against 10 is a tie: HalfUp goes on to 235, while HalfEven
    // stays at 234 because it is even.
    const int half = mpz_cmpabs(twice, denominator);
    const bool awayFromZero =
        half > 0 || (half == 0 && (mode == RoundingMode::HalfUp || mpz_odd_p(quotient)));
    if (!awayFromZero) {
        return;
    }
    // The division truncated toward zero, so one step away from zero is down for a negative result
    // and up for a positive one.
    if (negative) {
        mpz_sub_ui(quotient, quotient, 1);
    } else {
        mpz_add_ui(quotient, quotient, 1);
    }
}

using MpzOperation = void (*)(mpz_ptr, mpz_srcptr, mpz_srcptr);

// left = left op right after bringing both to the larger scale.
void combineAligned(mpz_ptr left, int &leftScale, mpz_srcptr right, int rightScale, MpzOperation operation)
{
    // For 1.5 + 0.25 the left 15 becomes 150 at scale 2, and adding 25 gives 175, which is 1.75.
    // When a value is combined with itself the scales are equal, so the right side is never
    // changed by scaling the left.
    if (leftScale < rightScale) {
        scaleUp(left, qint64(rightScale) - leftScale);
        leftScale = rightScale;
    }
    if (leftScale == rightScale) {
        operation(left, left, right);
        return;
    }
    // The right operand belongs to the caller and must stay as it is, so a copy is scaled.
    Mpz aligned;
    mpz_set(aligned, right);
    scaleUp(aligned, qint64(leftScale) - rightScale);
    operation(left, left, aligned);
}

// The decimal digits of |value|.
std::string magnitudeDigits(mpz_srcptr value)
{
    Mpz magnitude;
    mpz_abs(magnitude, value);
    // GMP's estimate for base 10 can be one digit too large, and mpz_get_str asks for two more
    // bytes for a sign and the terminator. The string is therefore cut to its real length
    // afterwards. Zero gives "0".
    std::string digits(mpz_sizeinbase(magnitude, 10) + 2, '\0');
    mpz_get_str(digits.data(), 10, magnitude);
    digits.resize(std::char_traits<char>::length(digits.c_str()));
    return digits;
}

// QChar::isDigit would also accept digits of other scripts, which parse could not copy as single
// chars.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void requireNonNegative(const char *name, qint64 value)
{
    if (value < 0) {
        throw ArgumentError(QString::fromLatin1(name), QStringLiteral("Must not be negative"),
                            QString::number(value));
    }
}

} // namespace

Decimal::Decimal() noexcept
{
    mpz_init(m_unscaled);
}

Decimal::Decimal(qint64 value)
{
    mpz_init(m_unscaled);
    setInt64(m_unscaled, value);
}

Decimal::Decimal(const Decimal &other)
    : m_scale(other.m_scale)
{
    mpz_init_set(m_unscaled, other.m_unscaled);
}

Decimal::Decimal(Decimal &&other) noexcept
    : m_scale(other.m_scale)
{
    // The source ends up as a valid zero at scale 0, so it can still be used and its destructor
    // has an integer to clear.
    mpz_init(m_unscaled);
    mpz_swap(m_unscaled, other.m_unscaled);
    other.m_scale = 0;
}

Decimal &Decimal::operator=(const Decimal &other)
{
    if (this != &other) {
        mpz_set(m_unscaled, other.m_unscaled);
        m_scale = other.m_scale;
    }
    return *this;
}

Decimal &Decimal::operator=(Decimal &&other) noexcept
{
    // The old value moves into the source and is released with it; moving an object onto itself
    // changes nothing.
    mpz_swap(m_unscaled, other.m_unscaled);
    std::swap(m_scale, other.m_scale);
    return *this;
}

Decimal::~Decimal()
{
    mpz_clear(m_unscaled);
}

Decimal Decimal::fromUnsigned(quint64 value)
{
    Decimal result;
    setUint64(result.m_unscaled, value);
    return result;
}

Decimal Decimal::fromUnscaled(qint64 unscaled, int scale)
{
    requireNonNegative("scale", scale);
    Decimal result(unscaled);
    result.m_scale = scale;
    return result;
}

// Reads sign, digits, fraction and exponent from left to right, putting the digits on both sides
// of the point into one string. "-12.50e1" gives the digits 1250, two fraction digits and exponent
// 1, hence -1250 at scale 1, or -125.0.
std::optional<Decimal> Decimal::parse(QStringView text)
{
    // The cap comes first so that nothing below ever scans or allocates for an oversized text.
    if (text.size() > maxTextLength) {
        return std::nullopt;
    }
    const QStringView body = text.trimmed();
    const qsizetype size = body.size();
    qsizetype at = 0;

    bool negative = false;
    if (at < size && (body[at] == QLatin1Char('+') || body[at] == QLatin1Char('-'))) {
        negative = body[at] == QLatin1Char('-');
        ++at;
    }
    std::string digits;
    digits.reserve(size_t(size));
    while (at < size && isAsciiDigit(body[at])) {
        digits.push_back(char(body[at].unicode()));
        ++at;
    }
    qint64 fractionDigits = 0;
    if (at < size && body[at] == QLatin1Char('.')) {
        ++at;
        while (at < size && isAsciiDigit(body[at])) {
            digits.push_back(char(body[at].unicode()));
            ++fractionDigits;
            ++at;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }

    qint64 exponent = 0;
    if (at < size && (body[at] == QLatin1Char('e') || body[at] == QLatin1Char('E'))) {
        ++at;
        bool negativeExponent = false;
        if (at < size && (body[at] == QLatin1Char('+') || body[at] == QLatin1Char('-'))) {
            negativeExponent = body[at] == QLatin1Char('-');
            ++at;
        }
        // Marks where the exponent digits must begin, so that "1e" and "1e+" are refused instead
        // of read as exponent 0.
        const qsizetype exponentStart = at;
        while (at < size && isAsciiDigit(body[at])) {
            // Saturates just past the cap, so long runs of digits cannot overflow.
            exponent = std::min<qint64>(exponent * 10 + (body[at].unicode() - '0'), maxExponent + 1);
            ++at;
        }
        if (at == exponentStart || exponent > maxExponent) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    // Whatever the scan did not consume makes the whole text invalid, as in "1.2.3", "1 2" or
    // "0x10".
    if (at != size) {
        return std::nullopt;
    }

    Decimal result;
    mpz_set_str(result.m_unscaled, digits.c_str(), 10);
    if (negative) {
        mpz_neg(result.m_unscaled, result.m_unscaled);
    }
    // "1.5e3" has scale 1 - 3 = -2, so 15 is multiplied by 100 and kept as 1500 at scale 0. The
    // limits on text length and exponent bound both the added zeros and the scale, which therefore
    // fits an int.
    const qint64 scale = fractionDigits - exponent;
    if (scale < 0) {
        scaleUp(result.m_unscaled, -scale);
    } else {
        result.m_scale = int(scale);
    }
    return result;
}

std::optional<Decimal> Decimal::parsePlain(QStringView text)
{
    if (text.size() > maxTextLength) {
        return std::nullopt;
    }
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    // The split is at the first point, so a second point lands in the fraction and fails the digit
    // test. This function only checks the stricter shape; the value itself comes from parse.
    if (whole.isEmpty() || !std::all_of(whole.begin(), whole.end(), isDigit) ||
        (point >= 0 && (fraction.isEmpty() || !std::all_of(fraction.begin(), fraction.end(), isDigit)))) {
        return std::nullopt;
    }
    return parse(text);
}

Decimal Decimal::fromText(QStringView text)
{
    if (auto value = parse(text)) {
        return std::move(*value);
    }
    constexpr qsizetype shownLength = 40;
    const QString shown =
        text.size() > shownLength ? text.left(shownLength).toString() + QStringLiteral("…") : text.toString();
    throw FormatError(QStringLiteral("Not a decimal number: \"%1\"").arg(shown));
}

std::optional<Decimal> Decimal::fromJson(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: {
        const auto &text = value.get_ref<const std::string &>();
        // A UTF-16 unit takes at most three UTF-8 bytes: a longer text cannot be within the cap.
        if (qsizetype(text.size()) > 3 * maxTextLength) {
            return std::nullopt;
        }
        return parse(QString::fromStdString(text));
    }
    case Json::value_t::number_integer:
        return Decimal(value.get<qint64>());
    // Covers the whole quint64 range; reading it as qint64 would turn values from 2^63 upward
    // negative.
    case Json::value_t::number_unsigned:
        return fromUnsigned(value.get<quint64>());
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        return parse(JsonText::formatDouble(number));
    }
    default:
        return std::nullopt;
    }
}

bool Decimal::isZero() const
{
    return mpz_sgn(m_unscaled) == 0;
}

bool Decimal::isNegative() const
{
    return mpz_sgn(m_unscaled) < 0;
}

int Decimal::signum() const
{
    return mpz_sgn(m_unscaled);
}

Decimal Decimal::operator-() const
{
    Decimal result(*this);
    mpz_neg(result.m_unscaled, result.m_unscaled);
    return result;
}

Decimal Decimal::abs() const
{
    Decimal result(*this);
    mpz_abs(result.m_unscaled, result.m_unscaled);
    return result;
}

Decimal &Decimal::operator+=(const Decimal &other)
{
    combineAligned(m_unscaled, m_scale, other.m_unscaled, other.m_scale, &mpz_add);
    return *this;
}

Decimal &Decimal::operator-=(const Decimal &other)
{
    combineAligned(m_unscaled, m_scale, other.m_unscaled, other.m_scale, &mpz_sub);
    return *this;
}

Decimal &Decimal::operator*=(const Decimal &other)
{
    // No alignment is needed: 1.5 × 0.25 is 15 × 25 = 375 at scale 1 + 2, which is 0.375.
    mpz_mul(m_unscaled, m_unscaled, other.m_unscaled);
    m_scale += other.m_scale;
    return *this;
}

Decimal operator+(Decimal left, const Decimal &right)
{
    left += right;
    return left;
}

Decimal operator-(Decimal left, const Decimal &right)
{
    left -= right;
    return left;
}

Decimal operator*(Decimal left, const Decimal &right)
{
    left *= right;
    return left;
}

Decimal Decimal::divide(const Decimal &divisor, int scale, RoundingMode mode) const
{
    if (divisor.isZero()) {
        throw StateError(QStringLiteral("Division by zero"));
    }
    requireNonNegative("scale", scale);
    // (a·10^-sa) ÷ (b·10^-sb) at scale s is the integer a·10^(s+sb-sa) ÷ b.
    const qint64 shift = qint64(scale) + divisor.m_scale - m_scale;
    Mpz numerator;
    Mpz denominator;
    mpz_set(numerator, m_unscaled);
    mpz_set(denominator, divisor.m_unscaled);
    // 150 ÷ 360 at scale 2 has shift 2: 15000 ÷ 360 is 41 remainder 240, and as 480 exceeds 360
    // the result is 42, or 0.42. A negative shift enlarges the denominator instead of cutting the
    // numerator, so the rounding still sees every digit.
    if (shift >= 0) {
        scaleUp(numerator, shift);
    } else {
        scaleUp(denominator, -shift);
    }
    Decimal result;
    roundedQuotient(result.m_unscaled, numerator, denominator, mode);
    result.m_scale = scale;
    return result;
}

Decimal Decimal::round(int places, RoundingMode mode) const
{
    requireNonNegative("places", places);
    Decimal result;
    if (places >= m_scale) {
        mpz_set(result.m_unscaled, m_unscaled);
        scaleUp(result.m_unscaled, qint64(places) - m_scale);
    } else {
        // All surplus digits go in one division, because rounding digit by digit could round
        // twice: 0.49 at 0 places is 49 ÷ 100 and gives 0, whereas going through 0.5 would give 1.
        Mpz divisor;
        mpz_ui_pow_ui(divisor, 10, static_cast<unsigned long>(m_scale - places));
        roundedQuotient(result.m_unscaled, m_unscaled, divisor, mode);
    }
    result.m_scale = places;
    return result;
}

Decimal Decimal::stripTrailingZeros() const
{
    Decimal result;
    if (isZero()) {
        return result;
    }
    mpz_set(result.m_unscaled, m_unscaled);
    result.m_scale = m_scale;
    // Stopping at scale 0 keeps the zeros of 1200 and the scale from going negative.
    // mpz_divexact_ui is only valid for a division without remainder, which the condition has just
    // established.
    while (result.m_scale > 0 && mpz_divisible_ui_p(result.m_unscaled, 10)) {
        mpz_divexact_ui(result.m_unscaled, result.m_unscaled, 10);
        --result.m_scale;
    }
    return result;
}

int Decimal::significantDigits() const
{
    if (isZero()) {
        return 0;
    }
    // Stripping removes fraction zeros only, so the zeros of a whole number like 1200 are skipped
    // here by searching from the end. Leading zeros never appear: 0.0305 is stored as 305 and
    // counts 3. The search finds a digit because zero has already returned.
    std::string digits = magnitudeDigits(stripTrailingZeros().m_unscaled);
    const size_t last = digits.find_last_not_of('0');
    return int(last + 1);
}

QString Decimal::toString() const
{
    std::string digits = magnitudeDigits(m_unscaled);
    if (m_scale > 0) {
        const size_t fraction = size_t(m_scale);
        // Pads until at least one digit stands before the point: 5 at scale 2 becomes "005" and
        // then "0.05".
        if (digits.size() <= fraction) {
            digits.insert(0, fraction + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - fraction, 1, '.');
    }
    // The sign goes on last so that the padding above counts digits only. GMP's zero has no sign,
    // so a value rounded to zero prints without a minus.
    if (isNegative()) {
        digits.insert(0, 1, '-');
    }
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

QString Decimal::toFixed(int places) const
{
    return round(places, RoundingMode::HalfUp).toString();
}

QString Decimal::toFixed2() const
{
    return toFixed(2);
}

QString Decimal::toGroupedFixed2() const
{
    QString text = toFixed2();
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Working from right to left keeps the remaining positions valid after each insertion. In
    // "-1234567.80" the point is at 8, so commas go in at 5 and 2. The strict comparison with
    // start prevents a comma directly after the sign, as in "-123.45".
    for (qsizetype at = text.indexOf(QLatin1Char('.')) - 3; at > start; at -= 3) {
        text.insert(at, QLatin1Char(','));
    }
    return text;
}

double Decimal::toDouble() const
{
    // from_chars rounds correctly and, unlike strtod, ignores the locale's decimal point.
    const QByteArray text = toString().toLatin1();
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // from_chars reports too large and too small alike and leaves value unchanged, so the exact
    // decimal decides: a magnitude below 1 is an underflow, anything else an overflow.
    if (result.ec == std::errc::result_out_of_range) {
        if (abs() < Decimal(1)) {
            return 0.0;
        }
        return isNegative() ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
    }
    return value;
}

std::optional<qint64> Decimal::toQint64() const
{
    const Decimal whole = stripTrailingZeros();
    // 5.00 passes as 5, since its fraction zeros are gone by now. The size test must come before
    // mpz_export, which writes as many words as the number needs and would run past the single one
    // provided.
    if (whole.m_scale > 0 || mpz_sizeinbase(whole.m_unscaled, 2) > 64) {
        return std::nullopt;
    }
    quint64 magnitude = 0;
    // For zero mpz_export writes nothing, so the initial 0 is what counts. The sign is not
    // exported and is handled below.
    mpz_export(&magnitude, nullptr, -1, sizeof magnitude, 0, 0, whole.m_unscaled);
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (whole.isNegative()) {
        // The negative side reaches one further than the positive: a magnitude of 2^63 is the
        // smallest qint64. Negating it as unsigned avoids a signed overflow.
        if (magnitude > maxPositive + 1) {
            return std::nullopt;
        }
        return qint64(quint64(0) - magnitude);
    }
    if (magnitude > maxPositive) {
        return std::nullopt;
    }
    return qint64(magnitude);
}

// The ordering is weak because 1.0 and 1.00 are equivalent here and yet differ in scale and text.
std::weak_ordering operator<=>(const Decimal &left, const Decimal &right)
{
    if (left.m_scale == right.m_scale) {
        return mpz_cmp(left.m_unscaled, right.m_unscaled) <=> 0;
    }
    const int leftSign = mpz_sgn(left.m_unscaled);
    const int rightSign = mpz_sgn(right.m_unscaled);
    // Different signs, or two zeros, settle the result without building a scaled copy.
    if (leftSign != rightSign || leftSign == 0) {
        return leftSign <=> rightSign;
    }
    // Only the operand with the smaller scale is copied and scaled: 1.5 against 1.25 compares 150
    // with 125.
    Mpz aligned;
    if (left.m_scale < right.m_scale) {
        mpz_set(aligned, left.m_unscaled);
        scaleUp(aligned, qint64(right.m_scale) - left.m_scale);
        return mpz_cmp(aligned, right.m_unscaled) <=> 0;
    }
    mpz_set(aligned, right.m_unscaled);
    scaleUp(aligned, qint64(left.m_scale) - right.m_scale);
    return mpz_cmp(left.m_unscaled, aligned) <=> 0;
}

bool operator==(const Decimal &left, const Decimal &right)
{
    // Going through the ordering keeps equality and comparison in agreement whatever the scales.
    return (left <=> right) == 0;
}

// Must stay in step with operator==, since hash containers find a key only if equal values hash
// alike.
size_t qHash(const Decimal &value, size_t seed) noexcept
{
    // Hashing the normal form (no trailing fraction zeros, zero at scale 0) makes 1.0 and 1.00 alike.
    const Decimal normal = value.stripTrailingZeros();
    const QString text = normal.toString();
    return qHash(text, seed);
}
