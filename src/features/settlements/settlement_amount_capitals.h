#pragma once

#include "core/decimal.h"

#include <QtCore/QString>

#include <optional>

// The amount in Chinese capital numerals, as the settlement form shows the final receivable
// ("壹仟贰佰叁拾肆元伍角陆分"), rounded to cents half away from zero. Empty for none, zero, a negative
// amount and amounts of 10^16 yuan or more. A lower section with leading zeros is joined by one 零
// (10005 reads 壹万零伍元整); no 零 follows 元 after zero sections (100000000.5 reads 壹亿元伍角);
// below one yuan there is no 元 (0.5 reads 伍角).
QString settlementAmountInCapitals(const std::optional<Decimal> &amount);
