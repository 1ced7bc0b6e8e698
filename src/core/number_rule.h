#pragma once

#include "core/decimal.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <map>
#include <optional>

// The one rule every money and quantity input follows, so that the same text gets the same answer,
// and an answer that names what is wrong, in every form. A figure is the trimmed text as plain ASCII
// digits with at most one point ("1200", "0.50"; ".5" is 0.5 and "5." is 5, as an input holds them
// while they are typed), its integer digits optionally grouped by "," in threes ("1,280.50"); it has
// at most `scale` fraction digits once trailing zeros are dropped ("12.350" is 12.35 at scale 2), or
// is rounded to them where the field rounds, and at most 15 digits from its first non-zero digit to
// its last (the most a double, the service's number, holds exactly, so the figure saved is the figure
// typed). A sign, an exponent, blanks inside, full-width digits and "NaN" are no figure; each has its
// own message, so a positive amount with three decimals is never told it must be above zero.
namespace NumberRule {

inline constexpr int maxSignificantDigits = 15;

enum class Sign
{
    // Above zero: a payment, a cost, a price, a quantity moved.
    Positive,
    // Zero or above: a stock level, hours, a count that may be none.
    NonNegative,
};

// What a text breaks, in the order the rule checks it.
enum class Fault
{
    None,
    Empty,
    FullWidth,
    Exponent,
    Format,
    Negative,
    Zero,
    Scale,
    Digits,
    Above,
};

// What a field does with fraction digits past its scale.
enum class PastScale
{
    // Refuses them (Fault::Scale): what the field takes is what was typed.
    Refuse,
    // Rounds the figure to the scale, halves away from zero, and judges the rounded figure: a form
    // that counts in cents whatever is typed ("1,000.005" is 1000.01, "0.004" is zero).
    Round,
};

struct Rule
{
    // The field's name in messages ("付款金额", "数量").
    QString subject;
    int scale = 2;
    Sign sign = Sign::Positive;
    PastScale pastScale = PastScale::Refuse;
    // The largest value taken, when the field has one (a day's hours).
    std::optional<Decimal> max;
    // A form's own text for a fault, used instead of the shared message.
    std::map<Fault, QString> texts;
};

struct Reading
{
    // The figure as typed (its scale kept: "1.50" stays 1.50), rounded where the rule rounds; present
    // only when fault is None.
    std::optional<Decimal> value;
    Fault fault = Fault::None;
    // The message for the fault; empty when none.
    QString message;

    bool ok() const { return fault == Fault::None; }
};

// A money figure of two decimals above zero, and one of zero or more.
Rule money(const QString &subject, Sign sign = Sign::Positive);
// A quantity of `scale` decimals (two unless the field says otherwise).
Rule quantity(const QString &subject, int scale = 2, Sign sign = Sign::Positive);

Reading read(QStringView text, const Rule &rule);
// The longest leading part of a text that is a figure of the rule as far as it goes, so that an input
// filtering by it holds only what read() reads as a figure, or what typing on makes one: ASCII
// digits, one point, at most `scale` fraction digits (any number where the rule rounds); "12.345"
// keeps "12.34", "1a" keeps "1".
QString typedPrefix(QStringView text, const Rule &rule);
// What to tell the user when an input filtering by the rule drops part of what was typed or pasted:
// empty when nothing is dropped; a sign as the rule's sign fault ("数量必须大于 0" for "-1" or a lone
// "-"), else the fault of the whole text ("数量最多保留 2 位小数", "数量须为数字"), so no character goes
// without a word.
QString typedRefusal(QStringView typed, const Rule &rule);
// Whether an input may hold the text: false when it has more significant digits than the rule takes,
// which no further typing mends, so the edit that made it is refused rather than cut to a figure of
// another size.
bool takesTyped(QStringView text, const Rule &rule);
// The message for a text that breaks the rule in its form or size (full-width digits, an exponent, too
// many decimals or digits, above the bound); empty when it follows the rule or is empty, unreadable,
// negative or zero: for a form whose own checks, or the service, judge those.
QString formFault(QStringView text, const Rule &rule);
// The shared message for a fault of the rule, ignoring the rule's own texts; empty for None.
QString message(Fault fault, const Rule &rule);
// A figure the service sent as a form shows it: a plain decimal, negative ones too, with exactly
// `places` decimals, halves away from zero ("0.0" shows "0.00" at two); any other text stays as
// sent, trimmed.
QString displayFixed(QStringView text, int places);
// How a quantity the service sent shows: a plain decimal without trailing zeros ("120.0" shows
// "120", "2.50" shows "2.5"); any other text stays as sent, trimmed.
QString displayQuantity(QStringView text);
// A real number the service sent (a JSON double), as a field of `places` decimals shows it and sends it
// back: rounded to the places, halves away from zero, then in its shortest plain form, a whole number
// with ".0" (31.310000000000002 at six shows "31.31", 30 shows "30.0", -0.0000004 shows "0.0"), so an
// untouched form holds what its own check takes; empty for a value that is no finite number.
QString displayReal(double value, int places);
// A held decimal within the rule's scale and digits (sign and bounds aside): a stored figure that
// can be sent back unchanged.
bool fits(const Decimal &value, int scale);

} // namespace NumberRule
