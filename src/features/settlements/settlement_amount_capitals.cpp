/*
 * Writes an amount in Chinese capital numerals. The amount is checked for range, rounded and
 * turned into whole cents, so that the digits are split off with integer arithmetic. The yuan go
 * through sections of four digits, highest first, each followed by its unit; jiao and fen are
 * appended after 元, or 整 when both are zero.
 */
#include "features/settlements/settlement_amount_capitals.h"

#include <array>

namespace {

constexpr std::array<const char16_t *, 10> digits = {u"零", u"壹", u"贰", u"叁", u"肆",
                                                     u"伍", u"陆", u"柒", u"捌", u"玖"};
constexpr std::array<const char16_t *, 4> places = {u"", u"拾", u"佰", u"仟"};
constexpr std::array<const char16_t *, 4> sectionUnits = {u"", u"万", u"亿", u"万亿"};
constexpr qint64 sectionSize = 10000;
constexpr int sectionCount = 4;

// The value must be 0 to 9, as it indexes the table directly.
QString digit(qint64 value)
{
    return QString::fromUtf16(digits[std::size_t(value)]);
}

// One section of four digits, highest first: one 零 for a run of zeros between digits, none after
// the last.
QString sectionText(qint64 section)
{
    QString text;
    bool zeroPending = false;
    qint64 divisor = 1000;
    for (int place = 3; place >= 0; --place, divisor /= 10) {
        const qint64 value = (section / divisor) % 10;
        if (value == 0) {
            // A zero before the first digit leaves no mark, so 0005 gives 伍. In 1005 the zeros
            // wait until the 5 and give 壹仟零伍; in 1000 no digit follows and the mark is dropped.
            zeroPending = !text.isEmpty();
            continue;
        }
        if (zeroPending) {
            text += digit(0);
            zeroPending = false;
        }
        text += digit(value) + QString::fromUtf16(places[std::size_t(place)]);
    }
    return text;
}

QString yuanText(qint64 yuan)
{
    // Lowest section first: 123450006 is stored as 6, 2345, 1, 0.
    std::array<qint64, sectionCount> sections{};
    for (int index = 0; index < sectionCount; ++index) {
        sections[std::size_t(index)] = yuan % sectionSize;
        yuan /= sectionSize;
    }
    QString text;
    bool zeroPending = false;
    for (int index = sectionCount - 1; index >= 0; --index) {
        const qint64 section = sections[std::size_t(index)];
        if (section == 0) {
            // Zero sections above the first filled one are passed over silently. In 100001234 the
            // empty 万 section sets the mark, giving 壹亿零壹仟贰佰叁拾肆 although 1234 has no leading zero.
            zeroPending = zeroPending || !text.isEmpty();
            continue;
        }
        // A lower section with leading zeros, or after a zero section, is joined by one 零.
        if (!text.isEmpty() && (zeroPending || section < sectionSize / 10)) {
            text += digit(0);
        }
        zeroPending = false;
        text += sectionText(section) + QString::fromUtf16(sectionUnits[std::size_t(index)]);
    }
    return text;
}

} // namespace

QString settlementAmountInCapitals(const std::optional<Decimal> &amount)
{
    // The upper bound also keeps the cents at about 10^18, within the range of qint64.
    if (!amount || *amount <= Decimal() || *amount >= Decimal::fromText(u"1e16")) {
        return {};
    }
    const std::optional<qint64> cents = (amount->round(2) * Decimal(100)).toQint64();
    // An amount such as 0.004 passes the first check but rounds to no cents.
    if (!cents || *cents <= 0) {
        return {};
    }
    const qint64 yuan = *cents / 100;
    const qint64 jiao = (*cents / 10) % 10;
    const qint64 fen = *cents % 10;
    QString fraction;
    // A zero jiao is spoken only between yuan and fen: 1.05 gives 壹元零伍分, 0.05 just 伍分.
    if (jiao != 0) {
        fraction += digit(jiao) + QStringLiteral("角");
    } else if (fen != 0 && yuan > 0) {
        fraction += digit(0);
    }
    if (fen != 0) {
        fraction += digit(fen) + QStringLiteral("分");
    }
    if (yuan == 0) {
        return fraction;
    }
    return yuanText(yuan) + QStringLiteral("元") + (fraction.isEmpty() ? QStringLiteral("整") : fraction);
}
