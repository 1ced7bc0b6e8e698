#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/dashboards/customer_rank_types.h"
#include "features/dashboards/desktop_customer_ranking_query.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_select.h"
#include "kit/time/desktop_date_range_picker.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopButton;
class DesktopChart;
class DesktopCustomerRankingController;
class DesktopDataTable;
class DesktopStateStack;
class DesktopTimeScopeFilter;
class DesktopWorkspaceContextController;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// The customer ranking workspace: the establishment period, the metric to rank by and the direction,
// the ranked customers in a table, and the first of them in a chart whose form, series and length the
// user picks. Filters, chart choices, both scroll positions and the focused control live in the
// destination's page context, so a rebuilt tab comes back as it was; the query and rows are the
// controller's.
class DesktopCustomerRankingPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCustomerRankingPage)

public:
    static constexpr int filtersBesideWidth = 1100;

    DesktopCustomerRankingPage(DesktopCustomerRankingController *controller,
                               DesktopWorkspaceContextController *context, bool canAccess,
                               QWidget *parent = nullptr);
    ~DesktopCustomerRankingPage() override;

    void setCanAccess(bool canAccess);
    bool canAccess() const { return m_canAccess; }

    CustomerRankChartType chartType() const { return m_chartType; }
    const QList<CustomerRankMetric> &chartMetrics() const { return m_chartMetrics; }
    int topCount() const { return m_topCount; }

    // The page's actions, as its controls run them.
    void applyQuery(const DesktopCustomerRankingQuery &query);
    void changeTime(const DesktopTimeScope &scope);
    void setChartType(CustomerRankChartType type);
    void setChartMetrics(const QList<CustomerRankMetric> &metrics);
    void setTopCount(int count);
    void resetView();

    // "当前立项时间区间：…"
    QString intervalText() const;
    // 240 without rows, else 49 + 57 × min(rows, 8).
    static int tableAreaHeight(int rows);
    DesktopChart *chart() const { return m_chart; }
    DesktopDataTable *table() const { return m_table; }
    DesktopTimeScopeFilter *timeFilter() const { return m_timeFilter; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refresh();
    void refreshTable();
    void refreshChart();
    void restore(const QMap<QString, QString> &filters, double tableOffset, double detailOffset,
                 std::optional<QString> focusKey);
    void save();
    void includeMetric(CustomerRankMetric metric);
    DesktopTimeScope timeScope() const;
    void placeFilters();
    QWidget *focusTarget(const QString &key) const;
    static QCoro::Task<std::optional<DesktopDateRange>> pickRange(QPointer<DesktopCustomerRankingPage> self,
                                                                  QWidget *context,
                                                                  DesktopDateRangePickerOptions options);

    QPointer<DesktopCustomerRankingController> m_controller;
    QPointer<DesktopWorkspaceContextController> m_context;
    bool m_canAccess;
    CustomerRankChartType m_chartType = CustomerRankChartType::bar;
    QList<CustomerRankMetric> m_chartMetrics;
    int m_topCount = 10;
    bool m_restoring = false;

    // The workspace, or the notice that it cannot be read.
    DesktopStateStack *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_filterRow = nullptr;
    DesktopTimeScopeFilter *m_timeFilter = nullptr;
    DesktopOptionSelect<CustomerRankMetric> *m_metricSelect = nullptr;
    DesktopOptionSelect<bool> *m_directionSelect = nullptr;
    QLabel *m_interval = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorText = nullptr;
    DesktopButton *m_retry = nullptr;
    // The table, or its loading view or failure while no rows are kept.
    DesktopStateStack *m_tableArea = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopOptionSelect<CustomerRankChartType> *m_chartSelect = nullptr;
    DesktopMultiOptionSelect<CustomerRankMetric> *m_metricsSelect = nullptr;
    DesktopOptionSelect<int> *m_topSelect = nullptr;
    DesktopStateStack *m_chartArea = nullptr;
    DesktopChart *m_chart = nullptr;
};
