/*
 * Converts ranked rows into the data the kit chart draws, walking the rows once for names and
 * descriptions and once per metric for values, so that every list follows the same customer order.
 */
#include "features/dashboards/pages/desktop_customer_ranking_chart.h"

QString customerRankingDescription(const DesktopCustomerRankingRow &row, int index,
                                   const QList<CustomerRankMetric> &metrics)
{
    // The name is filled in last, so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    QStringList lines{QStringLiteral("第%1名 %2")
                          .arg(index + 1)
                          .arg(row.clientName().isEmpty() ? QStringLiteral("-") : row.clientName())};
    for (CustomerRankMetric metric : metrics) {
        lines.append(CustomerRank::label(metric) + QStringLiteral("：") + row.display(metric));
    }
    return lines.join(QLatin1Char('\n'));
}

DesktopChartData customerRankingChartData(const QList<DesktopCustomerRankingRow> &rows,
                                          const QList<CustomerRankMetric> &metrics,
                                          CustomerRankChartType type, quint64 revision)
{
    DesktopChartData data;
    data.name = QStringLiteral("customer-ranking-chart");
    data.emptyText = QStringLiteral("当前条件下暂无图表数据");
    data.revision = revision;
    // Any type other than the horizontal bar and the line is drawn as vertical bars.
    data.form = type == CustomerRankChartType::horizontalBar ? DesktopChartForm::horizontalBars
                : type == CustomerRankChartType::line        ? DesktopChartForm::lines
                                                             : DesktopChartForm::verticalBars;
    for (int index = 0; index < rows.size(); ++index) {
        // An empty name stays empty as a category; only the description replaces it with a dash.
        data.categories.append(rows.at(index).clientName());
        data.descriptions.append(customerRankingDescription(rows.at(index), index, metrics));
    }
    const QList<QColor> &colors = DesktopChart::seriesColors();
    for (int position = 0; position < metrics.size(); ++position) {
        DesktopChartSeries series;
        series.label = CustomerRank::label(metrics.at(position));
        // Colours start over when there are more metrics than colours.
        series.color = colors.at(position % colors.size());
        for (const DesktopCustomerRankingRow &row : rows) {
            series.values.append(row.value(metrics.at(position)));
        }
        data.series.append(series);
    }
    return data;
}
