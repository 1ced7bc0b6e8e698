#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The six amounts of a ranked customer; each name is its JSON key, its "sortField" and the text the
// page state keeps. The declared order is that of reading, columns and options.
enum class CustomerRankMetric
{
    projectAmount,
    issuedAmount,
    unissuedAmount,
    receivedAmount,
    unreceivedAmount,
    profitAmount,
};

// How the establishment period is chosen.
enum class CustomerRankTimeMode
{
    all,
    month,
    quarter,
    year,
    custom,
};

// The form of the ranking chart.
enum class CustomerRankChartType
{
    bar,
    horizontalBar,
    line,
};

namespace CustomerRank {

const QList<CustomerRankMetric> &metrics();
QString name(CustomerRankMetric metric);
QString label(CustomerRankMetric metric);
// The value whose name is exactly the text.
std::optional<CustomerRankMetric> metricNamed(const QString &text);

const QList<CustomerRankTimeMode> &timeModes();
QString name(CustomerRankTimeMode mode);
QString label(CustomerRankTimeMode mode);
std::optional<CustomerRankTimeMode> timeModeNamed(const QString &text);

const QList<CustomerRankChartType> &chartTypes();
QString name(CustomerRankChartType type);
QString label(CustomerRankChartType type);
std::optional<CustomerRankChartType> chartTypeNamed(const QString &text);

} // namespace CustomerRank
