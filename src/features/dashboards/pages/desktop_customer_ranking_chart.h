#pragma once

#include "features/dashboards/customer_rank_types.h"
#include "features/dashboards/desktop_customer_ranking_row.h"
#include "kit/chart/desktop_chart.h"

#include <QtCore/QList>

// The ranked customers as the kit chart draws them: one category per customer, one series per chosen
// metric in order (an inexact not-invoiced amount has no value), and the description of each
// customer ("第1名 客户", then one "label：value" line per metric).
DesktopChartData customerRankingChartData(const QList<DesktopCustomerRankingRow> &rows,
                                          const QList<CustomerRankMetric> &metrics,
                                          CustomerRankChartType type, quint64 revision);
// "第<i+1>名 <name or ->" and the metric lines.
QString customerRankingDescription(const DesktopCustomerRankingRow &row, int index,
                                   const QList<CustomerRankMetric> &metrics);
