#pragma once

#include "core/decimal.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// The money case of the number rule (core/number_rule): two decimals, no sign. Forms that need to
// tell the user what is wrong read through NumberRule, which gives the message. An amount is the trimmed text
// as plain digits with an optional point ("1200", "0.50"), its integer digits optionally grouped by "," in
// threes ("1,280.50"); its value has at most two fraction digits (cents; "12.350" is 12.35) and at most 15
// digits from its first non-zero digit to its last cent
// ("1200" has four, "0.05" one): the most a double, the service's number, holds exactly, so the amount
// saved is the amount typed. A sign, an exponent, blanks inside and "NaN" are no amount.
namespace MoneyAmount {

inline constexpr int maxFractionDigits = 2;
inline constexpr int maxDigits = 15;

// The amount as typed (its scale kept: "1.50" stays 1.50); none when the text breaks the rule.
std::optional<Decimal> parse(QStringView text);
// As parse, and none unless the amount is above zero: what a payment, cost or invoice takes.
std::optional<Decimal> parsePositive(QStringView text);
// The text a save sends for what the user typed: the amount's plain digits ("1,280.50" goes as
// "1280.50"), or the trimmed text when it is no amount (the form refuses it before any save).
QString plainText(QStringView text);
// How every money cell and text shows an amount the service sent: a plain decimal, negative ones too,
// with exactly two decimals, halves away from zero ("28600.0" and "10002" show "28600.00" and
// "10002.00"); any other text stays as sent, trimmed (a dash, a label, an exponent form).
QString displayText(QStringView text);
// A held decimal within the rule's bounds (two fraction digits, 15 digits): a stored amount that
// can be sent back unchanged.
bool fits(const Decimal &amount);

} // namespace MoneyAmount
