#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

class Decimal;

// The amount an av save sends: the exact decimal of the text under the money rule every money input
// follows (MoneyAmount: at most two fraction digits and 15 digits), as the JSON number read from its
// text. None when the text breaks that rule or the amount is not above zero: a sub-cent amount is
// refused rather than rounded into another one.
std::optional<Json> avAmountNumber(const QString &text);

// The JSON number of the decimal as it stands, unrounded. None when it has more than 15 significant
// digits or lies outside what a double holds, since the service would then store another amount.
std::optional<Json> avExactAmountNumber(const Decimal &value);
