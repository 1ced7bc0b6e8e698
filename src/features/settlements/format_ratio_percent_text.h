#pragma once

#include "core/decimal.h"

#include <QtCore/QString>

// A fraction as a percentage: times 100 with at most six decimals, trailing zeros dropped, then
// "%" (0.125 gives "12.5%", 1 gives "100%", 0 gives "0%").
QString formatRatioPercentText(const Decimal &fraction);
