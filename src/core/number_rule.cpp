/*
 * Turns typed text into a Decimal or a named fault, and turns figures from the service into
 * display text. read is the centre of the input side: it trims, parses through figureOf and then
 * checks sign, scale, digits and bound in a fixed order, so the first rule broken picks the
 * message. The filters for typing and pasting, takesTyped, typedRefusal and formFault, build on
 * its verdict, while typedPrefix scans characters by itself. The display side goes through
 * sentFigure, which allows a minus sign and applies no rule.
 */
#include "core/number_rule.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// QChar::isDigit would also accept the digits of other scripts, which are no figure here.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isFullWidthFigure(QChar c)
{
    // Full-width digits, point and comma, as an input method in full-width mode types them.
    return (c >= QChar(0xFF10) && c <= QChar(0xFF19)) || c == QChar(0xFF0E) || c == QChar(0xFF0C);
}

// Integer digits grouped by "," in threes ("1,280"): the first group of one to three digits, every
// later one of exactly three.
bool isGroupedWhole(QStringView whole)
{
    const qsizetype first = whole.indexOf(QLatin1Char(','));
    // Also refuses text without a comma, where indexOf gives -1.
    if (first < 1 || first > 3) {
        return false;
    }
    // Steps from comma to comma: "1,280,500" is checked at 1 and 5 and ends at 9. "1,28" fails
    // because fewer than three digits follow, "1,2800" because position 5 holds a digit where a
    // comma is due.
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

// The plain digits of a figure ("1,280.50" gives "1280.50"); none when the grouping is wrong.
std::optional<QString> ungrouped(QStringView trimmed)
{
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? trimmed : trimmed.first(point);
    // Without a comma before the point the text goes on unchanged, and parsePlain judges whatever
    // else it holds.
    if (!whole.contains(QLatin1Char(','))) {
        return trimmed.toString();
    }
    if (!isGroupedWhole(whole)) {
        return std::nullopt;
    }
    return whole.toString().remove(QLatin1Char(',')) + trimmed.sliced(whole.size()).toString();
}

// The digits of the unscaled value from the first non-zero one on, trailing zeros included: "1200"
// holds four, as a double must keep all four.
int precisionOf(const Decimal &value)
{
    int digits = 0;
    bool started = false;
    // Zeros count only once a non-zero digit has been seen: "0.0120" gives three, for 1, 2 and 0.
    for (const QChar c : value.abs().toString()) {
        if (!isAsciiDigit(c)) {
            continue;
        }
        started = started || c != QLatin1Char('0');
        digits += started ? 1 : 0;
    }
    return digits;
}

// The figure of a trimmed text without a sign: digits, optionally grouped, with at most one point,
// either side of which may be empty (".5", "5.") but not both.
std::optional<Decimal> figureOf(QStringView body)
{
    std::optional<QString> plain = ungrouped(body);
    if (!plain || *plain == QLatin1String(".")) {
        return std::nullopt;
    }
    // Makes "0.5" of ".5" and "5" of "5.", so parsePlain gets digits on both sides of any point
    // that is left.
    if (plain->startsWith(QLatin1Char('.'))) {
        plain->prepend(QLatin1Char('0'));
    }
    if (plain->endsWith(QLatin1Char('.'))) {
        plain->chop(1);
    }
    return Decimal::parsePlain(*plain);
}

NumberRule::Reading refused(NumberRule::Fault fault, const NumberRule::Rule &rule)
{
    // The lookup goes by presence, so a form's own text is used even when it is empty.
    const auto own = rule.texts.find(fault);
    return {std::nullopt, fault, own != rule.texts.end() ? own->second : NumberRule::message(fault, rule)};
}

} // namespace

namespace NumberRule {

Rule money(const QString &subject, Sign sign)
{
    return quantity(subject, 2, sign);
}

// Leaves pastScale, max and texts at their defaults: the rule refuses extra decimals and has no
// upper bound until the caller sets them.
Rule quantity(const QString &subject, int scale, Sign sign)
{
    Rule rule;
    rule.subject = subject;
    rule.scale = scale;
    rule.sign = sign;
    return rule;
}

Reading read(QStringView text, const Rule &rule)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return refused(Fault::Empty, rule);
    }
    // Checked before parsing, as full-width digits would otherwise fail there and be reported as
    // no number at all.
    if (std::any_of(trimmed.begin(), trimmed.end(), isFullWidthFigure)) {
        return refused(Fault::FullWidth, rule);
    }
    const bool minus = trimmed.startsWith(QLatin1Char('-'));
    std::optional<Decimal> value = figureOf(minus ? trimmed.sliced(1) : trimmed);
    if (!value) {
        // Text a looser reader takes for a number gets the message of what it breaks.
        const std::optional<Decimal> loose = Decimal::parse(trimmed);
        // The sign is looked at before the exponent, so a negative figure in exponent form is
        // reported as negative.
        if (loose && loose->isNegative()) {
            return refused(Fault::Negative, rule);
        }
        if (loose && (trimmed.contains(QLatin1Char('e')) || trimmed.contains(QLatin1Char('E')))) {
            return refused(Fault::Exponent, rule);
        }
        return refused(Fault::Format, rule);
    }
    if (minus) {
        // "-5" is below zero, but "-0" is not, so it is refused for its form instead.
        return refused(value->isZero() ? Fault::Format : Fault::Negative, rule);
    }
    // Rounds before the zero, digit and bound checks, which then judge the rounded figure: at
    // scale 2 with a bound of 24, "24.004" becomes 24 and passes. A figure that already fits, like
    // "1.500", is not rounded and keeps its typed scale.
    if (rule.pastScale == PastScale::Round && value->stripTrailingZeros().scale() > rule.scale) {
        value = value->round(rule.scale);
    }
    if (value->isZero() && rule.sign == Sign::Positive) {
        return refused(Fault::Zero, rule);
    }
    const Decimal stripped = value->stripTrailingZeros();
    if (stripped.scale() > rule.scale) {
        return refused(Fault::Scale, rule);
    }
    if (precisionOf(stripped) > maxSignificantDigits) {
        return refused(Fault::Digits, rule);
    }
    if (rule.max && *value > *rule.max) {
        return refused(Fault::Above, rule);
    }
    return {std::move(value), Fault::None, {}};
}

QString typedPrefix(QStringView text, const Rule &rule)
{
    qsizetype kept = 0;
    bool point = false;
    int fractionDigits = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        // A second point, or any point at scale 0, falls through to the digit test and ends the
        // prefix. So does a comma: "1,280" keeps "1".
        if (c == QLatin1Char('.') && !point && rule.scale > 0) {
            point = true;
        } else if (!isAsciiDigit(c)) {
            // The count moves only for digits after the point under a refusing rule. In "12.345"
            // at scale 2 the 5 makes it three, and kept still stands after the 4.
            break;
        } else if (point && rule.pastScale == PastScale::Refuse && ++fractionDigits > rule.scale) {
            break;
        }
        kept = at + 1;
    }
    return text.first(kept).toString();
}

QString typedRefusal(QStringView typed, const Rule &rule)
{
    if (typedPrefix(typed, rule) == typed) {
        return {};
    }
    // Tested before read, so that a minus anywhere, as in "1-2", gets the sign message.
    if (typed.contains(QLatin1Char('-'))) {
        return message(Fault::Negative, rule);
    }
    const Reading reading = read(typed, rule);
    // Something was dropped, so there must be a message even where read finds no fault ("1,280")
    // or sees only blanks; both get the format text.
    return reading.ok() || reading.fault == Fault::Empty ? message(Fault::Format, rule) : reading.message;
}

bool takesTyped(QStringView text, const Rule &rule)
{
    // Other faults are let through because typing on can mend them: "0" is refused as zero under a
    // positive rule, yet may become "0.5".
    return read(text, rule).fault != Fault::Digits;
}

QString formFault(QStringView text, const Rule &rule)
{
    Reading reading = read(text, rule);
    // Names every fault and has no default, so a compiler can warn when a new one is not sorted
    // into either group.
    switch (reading.fault) {
    case Fault::None:
    case Fault::Empty:
    case Fault::Format:
    case Fault::Negative:
    case Fault::Zero:
        return {};
    case Fault::FullWidth:
    case Fault::Exponent:
    case Fault::Scale:
    case Fault::Digits:
    case Fault::Above:
        break;
    }
    return std::move(reading.message);
}

QString message(Fault fault, const Rule &rule)
{
    const QString &subject = rule.subject;
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::Empty:
        return QStringLiteral("请输入%1").arg(subject);
    case Fault::FullWidth:
        return QStringLiteral("%1请用半角数字输入").arg(subject);
    case Fault::Exponent:
        return QStringLiteral("%1请直接写出数字，不用科学计数法").arg(subject);
    case Fault::Format:
        return QStringLiteral("%1须为数字").arg(subject);
    case Fault::Negative:
        // A positive field answers "-5" with the text for zero, since "not below 0" would suggest
        // that zero is accepted.
        return rule.sign == Sign::Positive ? QStringLiteral("%1必须大于 0").arg(subject)
                                           : QStringLiteral("%1不能小于 0").arg(subject);
    case Fault::Zero:
        return QStringLiteral("%1必须大于 0").arg(subject);
    case Fault::Scale:
        return rule.scale == 0 ? QStringLiteral("%1须为整数").arg(subject)
                               : QStringLiteral("%1最多保留 %2 位小数").arg(subject).arg(rule.scale);
    case Fault::Digits:
        return QStringLiteral("%1最多 %2 位有效数字").arg(subject).arg(maxSignificantDigits);
    case Fault::Above:
        return QStringLiteral("%1不能大于 %2").arg(subject, rule.max ? rule.max->toString() : QString());
    }
    return {};
}

namespace {

// A plain decimal with an optional minus sign, as the service writes its figures.
std::optional<Decimal> sentFigure(QStringView trimmed)
{
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    const std::optional<Decimal> value = Decimal::parsePlain(negative ? trimmed.mid(1) : trimmed);
    if (!value) {
        return std::nullopt;
    }
    return negative ? -*value : *value;
}

} // namespace

QString displayFixed(QStringView text, int places)
{
    const QStringView trimmed = text.trimmed();
    const std::optional<Decimal> value = sentFigure(trimmed);
    return value ? value->toFixed(places) : trimmed.toString();
}

QString displayQuantity(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const std::optional<Decimal> value = sentFigure(trimmed);
    return value ? value->stripTrailingZeros().toString() : trimmed.toString();
}

QString displayReal(double value, int places)
{
    if (!std::isfinite(value)) {
        return {};
    }
    // The shortest digits that read back as the double, as a plain decimal, rounded from there: the
    // double's own binary expansion would round 0.125000000000000001 differently from its text.
    char buffer[400];
    // Fixed notation writes out every place: up to 309 digits for the largest doubles and about
    // 330 characters for the smallest, which the buffer holds.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QString shortest = QString::fromLatin1(buffer, int(written.ptr - buffer));
    const std::optional<Decimal> figure = sentFigure(shortest);
    if (!figure) {
        return {};
    }
    Decimal shown = figure->round(places).stripTrailingZeros();
    // Any zero, such as one rounded from a small negative value, becomes the default Decimal, so
    // no sign or scale left by the rounding reaches the text.
    if (shown.isZero()) {
        shown = Decimal();
    }
    QString text = shown.toString();
    if (!text.contains(QLatin1Char('.'))) {
        text.append(QStringLiteral(".0"));
    }
    return text;
}

bool fits(const Decimal &value, int scale)
{
    const Decimal stripped = value.stripTrailingZeros();
    // These are the scale and digit limits read applies, on the same stripped form, and the two
    // must stay in step. At scale 2, 12.350 fits and 12.345 does not.
    return stripped.scale() <= scale && precisionOf(stripped) <= maxSignificantDigits;
}

} // namespace NumberRule
