/*
 * Reads service date texts into AppDateTime fields and writes those fields as short display texts.
 * parse() tries a strict ISO pattern and then a looser one; both pass their raw numbers to
 * normalized(), which carries excess values through a day count instead of rejecting them. The
 * message formatters then compare the resulting calendar day with AppClock's now, which is why a
 * fixed clock source also fixes their output.
 */
#include "core/time/app_time_formatter.h"

#include "core/time/app_clock.h"

#include <QtCore/QRegularExpression>

namespace {

// Rounds toward negative infinity, while C++ division rounds toward zero: -1 by 12 gives -1 here,
// not 0. For a positive divisor, a - q * b therefore stays within 0 to b - 1, which the date
// arithmetic below relies on.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date with astronomical years (year 0 exists).
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // Months outside 1 to 12 move the year: month 13 of 2023 becomes January 2024, and month 0
    // becomes December 2022.
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    // The year is counted from March, so a leap day falls at its very end and does not shift the
    // days of other months.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yoe = year - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0, 1 April 31, 1 January 306 and 29
    // February 365.
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil(); it uses the same March-based year and the same 400-year blocks,
// so the constants of both must stay matched.
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 doe = days - era * 146097;
    // The terms take out leap days before dividing by 365, so the extra day closing a leap year is
    // not counted into the next one.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    // mp runs from 0 for March to 11 for February; January and February belong to the following
    // civil year, hence the added year below.
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// Builds a value from fields that may lie outside their ranges: each excess carries into the next unit.
AppDateTime normalized(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                       qint64 microsecond, qint64 offsetMinutes, bool utc)
{
    // Subtracting the offset turns the fields into UTC. For 2024-01-01 01:30 at +08:00 the minutes
    // are 90 - 480 = -390, so one day is borrowed and the result is 2023-12-31 17:30.
    qint64 micros = ((hour * 60 + minute - offsetMinutes) * 60 + second) * 1000000 + microsecond;
    const qint64 dayMicros = qint64(86400) * 1000000;
    const qint64 extraDays = floorDiv(micros, dayMicros);
    micros -= extraDays * dayMicros;
    AppDateTime value;
    // Days past the end of a month carry too: 2024-02-30 becomes 2024-03-01.
    civilFromDays(daysFromCivil(year, month, day) + extraDays, value.year, value.month, value.day);
    value.hour = int(micros / (qint64(3600) * 1000000));
    value.minute = int(micros / (qint64(60) * 1000000) % 60);
    value.second = int(micros / 1000000 % 60);
    value.microsecond = int(micros % 1000000);
    value.utc = utc;
    return value;
}

AppDateTime fromDateTime(const QDateTime &dateTime)
{
    AppDateTime value;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // QDate has no year 0 and calls 1 BC year -1; adding one gives the astronomical year 0 used by
    // AppDateTime.
    value.year = date.year() < 0 ? date.year() + 1 : date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minute = time.minute();
    value.second = time.second();
    value.microsecond = time.msec() * 1000;
    value.utc = dateTime.timeSpec() == Qt::UTC;
    return value;
}

QString prepared(const QString &text)
{
    QString value = text.trimmed();
    const qsizetype t = value.indexOf(QLatin1Char('T'));
    if (t >= 0) {
        // parseLoose() takes only white space between date and time, so this lets it read a text
        // such as "2024/3/5T8:05".
        value[t] = QLatin1Char(' ');
    }
    return value;
}

} // namespace

QDateTime AppDateTime::toDateTime() const
{
    if (year < -9999 || year > 9999) {
        return {};
    }
    // QDate has no year 0: astronomical year 0 is 1 BC.
    const int qtYear = year <= 0 ? int(year) - 1 : int(year);
    const QDate date(qtYear, month, day);
    const QTime time(hour, minute, second, microsecond / 1000);
    return QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
}

std::optional<AppDateTime> AppTimeFormatter::parse(const QString &text)
{
    const QString value = prepared(text);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    // The strict form goes first because only it reads fractions and zones.
    if (std::optional<AppDateTime> strict = parseStrict(value)) {
        return strict;
    }
    return parseLoose(value);
}

std::optional<AppDateTime> AppTimeFormatter::parseStrict(const QString &text)
{
    // Dashes and colons are optional, so "20240305" and "2024-03-05" both match; a zone is
    // accepted only after a time.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&match](int group) { return match.captured(group).toLongLong(); };
    qint64 micros = 0;
    const QString fraction = match.captured(7);
    // Pads or cuts the fraction to six digits: ".5" gives 500000 and ".1234567" gives 123456.
    for (int i = 0; i < 6; ++i) {
        micros = micros * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    }
    // "Z" sets this flag while the offset stays 0; a numeric zone sets the flag and an offset.
    const bool utc = match.hasCaptured(8) && !match.captured(8).isEmpty();
    qint64 offset = 0;
    if (match.hasCaptured(9) && !match.captured(9).isEmpty()) {
        // "+08:00" gives 480 and "-03:30" gives -210. Omitted minutes convert from an empty
        // capture to 0.
        offset = number(10) * 60 + number(11);
        if (match.captured(9) == QLatin1String("-")) {
            offset = -offset;
        }
    }
    return normalized(number(1), number(2), number(3), number(4), number(5), number(6), micros, offset, utc);
}

std::optional<AppDateTime> AppTimeFormatter::parseLoose(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&match](int group) { return match.captured(group).toLongLong(); };
    // Groups missing from a date-only text read as 0, which means midnight. The result counts as
    // local time.
    return normalized(number(1), number(2), number(3), number(4), number(5), number(6), 0, 0, false);
}

bool AppTimeFormatter::isSameDay(const AppDateTime &a, const AppDateTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

QString AppTimeFormatter::two(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString AppTimeFormatter::four(qint64 value)
{
    return QString::number(value).rightJustified(4, QLatin1Char('0'));
}

QString AppTimeFormatter::dateText(const AppDateTime &value)
{
    return four(value.year) + QLatin1Char('-') + two(value.month) + QLatin1Char('-') + two(value.day);
}

QString AppTimeFormatter::clockText(const AppDateTime &value)
{
    return two(value.hour) + QLatin1Char(':') + two(value.minute);
}

QString AppTimeFormatter::businessDate(const QString &text)
{
    const std::optional<AppDateTime> value = parse(text);
    return value ? dateText(*value) : text.trimmed();
}

QString AppTimeFormatter::businessDateTime(const QString &text)
{
    const std::optional<AppDateTime> value = parse(text);
    return value ? dateText(*value) + QLatin1Char(' ') + clockText(*value) : text.trimmed();
}

QString AppTimeFormatter::messageDateGroup(const QString &text)
{
    const std::optional<AppDateTime> value = parse(text);
    if (!value) {
        // Unreadable texts share the group for older messages, so the raw text never becomes a
        // heading.
        return QStringLiteral("更早");
    }
    const QDateTime now = AppClock::now();
    if (isSameDay(*value, fromDateTime(now))) {
        return QStringLiteral("今天");
    }
    // Tested before the year, so on 1 January a message of 31 December still counts as yesterday.
    if (isSameDay(*value, fromDateTime(now.addSecs(-24 * 3600)))) {
        return QStringLiteral("昨天");
    }
    if (value->year == fromDateTime(now).year) {
        return two(value->month) + QLatin1Char('-') + two(value->day);
    }
    return dateText(*value);
}

QString AppTimeFormatter::messageTime(const QString &text)
{
    const std::optional<AppDateTime> value = parse(text);
    if (!value) {
        return text.trimmed();
    }
    // With now on 2024-03-05, a message at 08:05 shows only the clock for that day, the word for
    // yesterday plus the clock for 03-04, "01-09 08:05" for 9 January, and the full date for 2023.
    const QDateTime now = AppClock::now();
    if (isSameDay(*value, fromDateTime(now))) {
        return clockText(*value);
    }
    if (isSameDay(*value, fromDateTime(now.addSecs(-24 * 3600)))) {
        return QStringLiteral("昨天 ") + clockText(*value);
    }
    if (value->year == fromDateTime(now).year) {
        return two(value->month) + QLatin1Char('-') + two(value->day) + QLatin1Char(' ') + clockText(*value);
    }
    return dateText(*value) + QLatin1Char(' ') + clockText(*value);
}
