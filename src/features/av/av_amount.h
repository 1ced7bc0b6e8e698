#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

class Decimal;

// The amount an av save sends: the exact decimal of the trimmed text rounded half away from zero to
// two places, as the JSON number read from that rounded text. None when the text is not a number,
// the rounded amount is not above zero, or it has more than 15 significant digits (no double holds
// it exactly, so the service would store another amount).
std::optional<Json> avAmountNumber(const QString &text);

// The JSON number of the decimal as it stands, unrounded. None when it has more than 15 significant
// digits or lies outside what a double holds, since the service would then store another amount.
std::optional<Json> avExactAmountNumber(const Decimal &value);
