#pragma once

#include "core/net/http_types.h"
#include "features/dashboards/customer_rank_types.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

// "yyyy-MM-dd" with the year padded to four digits.
QString customerRankDate(const QDate &date);
// The date of a text in exactly that form; none otherwise ("2024-1-05", "20240105" and a trailing time
// give none).
std::optional<QDate> customerRankParseDate(const QString &text);

// What the customer ranking asks for: the establishment period, the metric the service sorts by (and
// by which rows are left out), and the direction. Immutable.
struct DesktopCustomerRankingQuery
{
    int year = 1970;
    int month = 1;
    int quarter = 1;
    CustomerRankTimeMode mode = CustomerRankTimeMode::year;
    QString customBegin;
    QString customEnd;
    CustomerRankMetric metric = CustomerRankMetric::projectAmount;
    bool ascending = false;

    // The year of the moment, descending by project amount.
    static DesktopCustomerRankingQuery current(const QDateTime &now);
    // The inverse of toFilters, lenient: what is missing or unreadable keeps the default of current().
    static DesktopCustomerRankingQuery fromFilters(const QMap<QString, QString> &filters,
                                                   const QDateTime &now);

    DesktopCustomerRankingQuery withYear(int value) const;
    DesktopCustomerRankingQuery withMonth(int value) const;
    DesktopCustomerRankingQuery withQuarter(int value) const;
    DesktopCustomerRankingQuery withMode(CustomerRankTimeMode value) const;
    DesktopCustomerRankingQuery withCustom(QString begin, QString end) const;
    DesktopCustomerRankingQuery withMetric(CustomerRankMetric value) const;
    DesktopCustomerRankingQuery withAscending(bool value) const;

    // The period's first and last moments as texts ("2024-10-01 00:00:00", "2024-12-31 23:59:59"), two
    // empty texts when unbounded. FormatError "请选择有效的立项日期范围" for a custom period that is
    // half chosen, unreadable or inverted; "请选择有效的年份、月份或季度" for a year, month or quarter out
    // of range in the month, quarter and year modes.
    QPair<QString, QString> bounds() const;
    // "beginDate", "endDate", "sortField", "sortOrder"; fails exactly when bounds() fails.
    QueryParameters toQueryParameters() const;
    // "mode", "year", "month", "quarter", "customBegin", "customEnd", "metric", "ascending", in order.
    QList<QPair<QString, QString>> toFilters() const;

    bool operator==(const DesktopCustomerRankingQuery &other) const = default;
};
