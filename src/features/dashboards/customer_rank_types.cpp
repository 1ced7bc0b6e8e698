/*
 * Gives each customer ranking choice (metric, time mode, chart type) a list of its values, a text
 * name, a label and a lookup back from the name. The lookups go through named, which scans the
 * list and compares against name, so list and names must agree: an enumerator missing from its
 * list is not found, even if the switches know it. Labels are not read back.
 */
#include "features/dashboards/customer_rank_types.h"

namespace {

// Picks the overload of name by the element type. The comparison is exact, so "month" finds
// CustomerRankTimeMode::month while "Month" or an empty text gives none. The first match wins, so
// names must be distinct within one type.
template <typename T>
std::optional<T> named(const QList<T> &values, const QString &text)
{
    for (T value : values) {
        if (CustomerRank::name(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

namespace CustomerRank {

const QList<CustomerRankMetric> &metrics()
{
    using M = CustomerRankMetric;
    // Built once on first use and kept from then on, which is why a reference can be returned.
    static const QList<CustomerRankMetric> all{M::projectAmount,  M::issuedAmount,     M::unissuedAmount,
                                               M::receivedAmount, M::unreceivedAmount, M::profitAmount};
    return all;
}

QString name(CustomerRankMetric metric)
{
    // There is no default case, so a compiler that checks switches over enums can point out an
    // enumerator without a name; the return below serves values outside the enumeration.
    switch (metric) {
    case CustomerRankMetric::projectAmount:
        return QStringLiteral("projectAmount");
    case CustomerRankMetric::issuedAmount:
        return QStringLiteral("issuedAmount");
    case CustomerRankMetric::unissuedAmount:
        return QStringLiteral("unissuedAmount");
    case CustomerRankMetric::receivedAmount:
        return QStringLiteral("receivedAmount");
    case CustomerRankMetric::unreceivedAmount:
        return QStringLiteral("unreceivedAmount");
    case CustomerRankMetric::profitAmount:
        return QStringLiteral("profitAmount");
    }
    return {};
}

QString label(CustomerRankMetric metric)
{
    switch (metric) {
    case CustomerRankMetric::projectAmount:
        return QStringLiteral("项目金额");
    case CustomerRankMetric::issuedAmount:
        return QStringLiteral("已开发票");
    case CustomerRankMetric::unissuedAmount:
        return QStringLiteral("未开发票");
    case CustomerRankMetric::receivedAmount:
        return QStringLiteral("已回款金额");
    case CustomerRankMetric::unreceivedAmount:
        return QStringLiteral("未回款金额");
    case CustomerRankMetric::profitAmount:
        return QStringLiteral("利润");
    }
    return {};
}

std::optional<CustomerRankMetric> metricNamed(const QString &text)
{
    // Undoes name for the listed metrics: "profitAmount" gives CustomerRankMetric::profitAmount,
    // but its label "利润" gives none.
    return named(metrics(), text);
}

const QList<CustomerRankTimeMode> &timeModes()
{
    using T = CustomerRankTimeMode;
    static const QList<CustomerRankTimeMode> all{T::all, T::month, T::quarter, T::year, T::custom};
    return all;
}

// These texts are what timeModeNamed accepts, so changing one also changes the input that the
// lookup recognises; the labels can change freely in that respect.
QString name(CustomerRankTimeMode mode)
{
    switch (mode) {
    case CustomerRankTimeMode::all:
        return QStringLiteral("all");
    case CustomerRankTimeMode::month:
        return QStringLiteral("month");
    case CustomerRankTimeMode::quarter:
        return QStringLiteral("quarter");
    case CustomerRankTimeMode::year:
        return QStringLiteral("year");
    case CustomerRankTimeMode::custom:
        return QStringLiteral("custom");
    }
    return {};
}

QString label(CustomerRankTimeMode mode)
{
    switch (mode) {
    case CustomerRankTimeMode::all:
        return QStringLiteral("全部时间");
    case CustomerRankTimeMode::month:
        return QStringLiteral("月度");
    case CustomerRankTimeMode::quarter:
        return QStringLiteral("季度");
    case CustomerRankTimeMode::year:
        return QStringLiteral("年度");
    case CustomerRankTimeMode::custom:
        return QStringLiteral("自定义时间");
    }
    return {};
}

std::optional<CustomerRankTimeMode> timeModeNamed(const QString &text)
{
    return named(timeModes(), text);
}

const QList<CustomerRankChartType> &chartTypes()
{
    using C = CustomerRankChartType;
    // A further chart type needs an entry here as well as a case in both switches below.
    static const QList<CustomerRankChartType> all{C::bar, C::horizontalBar, C::line};
    return all;
}

QString name(CustomerRankChartType type)
{
    switch (type) {
    case CustomerRankChartType::bar:
        return QStringLiteral("bar");
    case CustomerRankChartType::horizontalBar:
        return QStringLiteral("horizontalBar");
    case CustomerRankChartType::line:
        return QStringLiteral("line");
    }
    return {};
}

QString label(CustomerRankChartType type)
{
    switch (type) {
    case CustomerRankChartType::bar:
        return QStringLiteral("纵向柱状图");
    case CustomerRankChartType::horizontalBar:
        return QStringLiteral("横向条形图");
    case CustomerRankChartType::line:
        return QStringLiteral("折线图");
    }
    return {};
}

std::optional<CustomerRankChartType> chartTypeNamed(const QString &text)
{
    // Text that matches no name, for example "pie", gives std::nullopt and leaves the choice of a
    // default to the caller.
    return named(chartTypes(), text);
}

} // namespace CustomerRank
