/*
 * Turns a choice of period, metric and direction into request parameters for a customer ranking,
 * and converts it to and from plain text filters. A query starts from current() or fromFilters(),
 * is changed through the with methods, which return changed copies, and ends in
 * toQueryParameters() or toFilters(). Values are stored unchecked on the way. The period is judged
 * in bounds(), so toQueryParameters(), which calls it, can throw, while toFilters() can still
 * write out a half-chosen period.
 */
#include "features/dashboards/desktop_customer_ranking_query.h"

#include "core/errors.h"

#include <QtCore/QMap>

QString customerRankDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> customerRankParseDate(const QString &text)
{
    // The parsed date is written out again and compared with the input, so only text in the padded
    // form passes, whatever else the parser may accept.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || customerRankDate(date) != text) {
        return std::nullopt;
    }
    return date;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::current(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    DesktopCustomerRankingQuery query;
    query.year = today.year();
    query.month = today.month();
    // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1, October gives 9 / 3
    // + 1 = 4.
    query.quarter = (today.month() - 1) / 3 + 1;
    return query;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::fromFilters(const QMap<QString, QString> &filters,
                                                                     const QDateTime &now)
{
    DesktopCustomerRankingQuery query = current(now);
    if (const auto mode = CustomerRank::timeModeNamed(filters.value(QStringLiteral("mode")))) {
        query.mode = *mode;
    }
    if (const auto metric = CustomerRank::metricNamed(filters.value(QStringLiteral("metric")))) {
        query.metric = *metric;
    }
    // A missing key reads as empty text, fails toInt and leaves the target alone. A whole number
    // is taken whatever its size: month 13 is stored here and refused later by bounds(), unless
    // the mode is all or custom.
    const auto number = [&filters](const char *key, int &target) {
        bool ok = false;
        const int value = filters.value(QLatin1String(key)).toInt(&ok, 10);
        if (ok) {
            target = value;
        }
    };
    number("year", query.year);
    number("month", query.month);
    number("quarter", query.quarter);
    if (filters.contains(QStringLiteral("customBegin"))) {
        query.customBegin = filters.value(QStringLiteral("customBegin"));
    }
    if (filters.contains(QStringLiteral("customEnd"))) {
        query.customEnd = filters.value(QStringLiteral("customEnd"));
    }
    // Only the exact text "true" gives ascending; a missing key or "TRUE" gives descending.
    query.ascending = filters.value(QStringLiteral("ascending")) == QLatin1String("true");
    return query;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withYear(int value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.year = value;
    return copy;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withMonth(int value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.month = value;
    return copy;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withQuarter(int value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.quarter = value;
    return copy;
}

// Year, month, quarter and custom dates survive a change of mode, so switching back finds the
// earlier choice.
DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withMode(CustomerRankTimeMode value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.mode = value;
    return copy;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withCustom(QString begin, QString end) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.customBegin = std::move(begin);
    copy.customEnd = std::move(end);
    return copy;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withMetric(CustomerRankMetric value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.metric = value;
    return copy;
}

DesktopCustomerRankingQuery DesktopCustomerRankingQuery::withAscending(bool value) const
{
    DesktopCustomerRankingQuery copy = *this;
    copy.ascending = value;
    return copy;
}

QPair<QString, QString> DesktopCustomerRankingQuery::bounds() const
{
    switch (mode) {
    case CustomerRankTimeMode::all:
        return {QString(), QString()};
    case CustomerRankTimeMode::custom: {
        // Both ends empty means no limit; with just one empty, its parse below fails and the
        // period is refused.
        if (customBegin.isEmpty() && customEnd.isEmpty()) {
            return {QString(), QString()};
        }
        const std::optional<QDate> begin = customerRankParseDate(customBegin);
        const std::optional<QDate> end = customerRankParseDate(customEnd);
        // Equal dates pass and cover that one day.
        if (!begin || !end || *end < *begin) {
            throw FormatError(QStringLiteral("请选择有效的立项日期范围"));
        }
        // The texts go out as entered, because the parse lets through nothing but the padded form.
        return {customBegin + QStringLiteral(" 00:00:00"), customEnd + QStringLiteral(" 23:59:59")};
    }
    case CustomerRankTimeMode::month:
    case CustomerRankTimeMode::quarter:
    case CustomerRankTimeMode::year:
        break;
    }
    // All three are checked in each of the three modes, so a month of 13 is refused even when a
    // whole year is asked for.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || quarter < 1 || quarter > 4) {
        throw FormatError(QStringLiteral("请选择有效的年份、月份或季度"));
    }
    // The year mode keeps these starting values: from January, twelve months.
    int first = 1;
    int months = 12;
    if (mode == CustomerRankTimeMode::month) {
        first = month;
        months = 1;
    } else if (mode == CustomerRankTimeMode::quarter) {
        first = 3 * quarter - 2;
        months = 3;
    }
    // Stepping to the start of the next period and back one day finds the last day without a table
    // of month lengths. Quarter 4 of 2024 gives first = 10, then 2025-01-01, then 2024-12-31;
    // February 2024 ends on the 29th.
    const QDate begin(year, first, 1);
    const QDate end = begin.addMonths(months).addDays(-1);
    return {customerRankDate(begin) + QStringLiteral(" 00:00:00"),
            customerRankDate(end) + QStringLiteral(" 23:59:59")};
}

QueryParameters DesktopCustomerRankingQuery::toQueryParameters() const
{
    // An unbounded period still sends both date parameters, as empty texts.
    const QPair<QString, QString> period = bounds();
    return {{QStringLiteral("beginDate"), period.first},
            {QStringLiteral("endDate"), period.second},
            {QStringLiteral("sortField"), CustomerRank::name(metric)},
            {QStringLiteral("sortOrder"),
             ascending ? QStringLiteral("ascending") : QStringLiteral("descending")}};
}

QList<QPair<QString, QString>> DesktopCustomerRankingQuery::toFilters() const
{
    // The direction is spelled "true" or "false" because fromFilters() compares with that text;
    // the words used in toQueryParameters() would read back as descending.
    return {{QStringLiteral("mode"), CustomerRank::name(mode)},
            {QStringLiteral("year"), QString::number(year)},
            {QStringLiteral("month"), QString::number(month)},
            {QStringLiteral("quarter"), QString::number(quarter)},
            {QStringLiteral("customBegin"), customBegin},
            {QStringLiteral("customEnd"), customEnd},
            {QStringLiteral("metric"), CustomerRank::name(metric)},
            {QStringLiteral("ascending"), ascending ? QStringLiteral("true") : QStringLiteral("false")}};
}
