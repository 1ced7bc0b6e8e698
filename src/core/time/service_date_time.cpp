/*
 * Rewrites the first blank to "T", then leaves the parsing to Qt's ISO reader.
 */
#include "core/time/service_date_time.h"

QDateTime readServiceDateTime(QString text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        text[blank] = QLatin1Char('T');
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}
