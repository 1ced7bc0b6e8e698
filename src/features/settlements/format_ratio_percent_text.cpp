#include "features/settlements/format_ratio_percent_text.h"

QString formatRatioPercentText(const Decimal &fraction)
{
    QString text = (fraction * Decimal(100)).toFixed(6);
    // The fixed form always has a point, so a trailing run of zeros never reaches the integer digits.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('0')) {
        --end;
    }
    if (end < text.size() && end > 0 && text.at(end - 1) == QLatin1Char('.')) {
        --end;
    }
    text.truncate(end);
    return text + QLatin1Char('%');
}
