/*
 * Shows customers ranked by a chosen metric as a table and a chart, under time, sorting and chart
 * controls. The controller supplies the query and the rows; the page keeps the chart type, chart
 * metrics and number of charted customers. A control change goes through applyQuery or a chart
 * setter, which saves the view to the workspace context and calls refresh to redraw everything
 * from current state. The constructor reads the saved chart settings before it builds the widgets,
 * and restore runs in a later event loop turn to load rows and bring back scroll offsets and
 * focus.
 */
#include "features/dashboards/pages/desktop_customer_ranking_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/dashboards/desktop_customer_ranking_controller.h"
#include "features/dashboards/pages/desktop_customer_ranking_chart.h"
#include "kit/chart/desktop_chart.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_panel.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_date_range_picker.h"
#include "kit/time/desktop_time_scope_filter.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

const QString unavailableText = QStringLiteral("当前不可读取客户排名");
const QString chartLoadingText = QStringLiteral("正在加载客户排名图表");

// Charted until a saved view or the user chooses others, and again after resetView. The ranked
// metric is put in front when it is not among them.
const QList<CustomerRankMetric> defaultChartMetrics{
    CustomerRankMetric::projectAmount, CustomerRankMetric::profitAmount, CustomerRankMetric::receivedAmount};
// 0 stands for all customers: topLabel words it so and refreshChart then skips the cut.
const QList<int> topCounts{5, 10, 20, 0};

// A rounded fill behind its children (the section marker, the interval box, the chart controls).
class RoundedFill final : public QWidget
{
public:
    RoundedFill(const QColor &color, qreal radius)
        : m_color(color)
        , m_radius(radius)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_color;
    qreal m_radius;
};

// Works on a copy of the label's palette, so the other colour roles stay as they were.
void setRankingTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *plainLabel(const QString &text, int size, const QColor &color, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    // Customer data and error messages may contain markup characters; plain text format shows them
    // literally instead of letting QLabel detect rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, weight));
    setRankingTextColor(label, color);
    return label;
}

// A labelled field: the label (14, slate grey), 8 and the control.
QWidget *field(const QString &label, QWidget *control)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(label, 14, QColor(0xFF64748B)));
    layout->addWidget(control);
    return box;
}

// A section: the blue marker and the title, 20, and the card holding the content.
QWidget *section(const QString &title, QWidget *content, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 15, 0, 15);
    row->setSpacing(12);
    auto *marker = new RoundedFill(QColor(0xFF3B82F6), 3);
    marker->setFixedSize(6, 20);
    row->addWidget(marker);
    row->addWidget(plainLabel(title, 18, QColor(0xFF0F172A), QFont::Bold));
    row->addStretch(1);
    layout->addWidget(heading);
    layout->addWidget(new DesktopPanel(content, 16, false, QMargins(24, 24, 24, 24)));
    return box;
}

template <typename T>
DesktopOptionSelect<T> *select(const QString &key, std::function<QString(const T &)> labelOf,
                               QList<T> options, int width)
{
    // The control has no parent yet; the layout it is added to gives it one. The key only
    // completes the object name, so "metric" becomes "customer-ranking-metric".
    auto *control = new DesktopOptionSelect<T>(std::move(labelOf));
    control->setObjectName(QStringLiteral("customer-ranking-") + key);
    control->setOptions(std::move(options));
    control->setHint(QStringLiteral("请选择"));
    control->setSearchable(false);
    control->setFixedWidth(width);
    return control;
}

QString topLabel(const int &count)
{
    return count == 0 ? QStringLiteral("全部") : QStringLiteral("前%1名").arg(count);
}

// The medal of the first three places, the number in grey for the others.
DesktopTableCell rankCell(int rank)
{
    // The rank must be 1 or more, because the medal lookup below uses rank - 1 as its index.
    // refreshTable meets this by numbering rows from 1.
    if (rank > 3) {
        return DesktopTableCell::plainText(QString::number(rank), QColor(0xFF64748B));
    }
    static const QList<QPair<QRgb, QRgb>> medals{
        {0xFFFEF9C3, 0xFFCA8A04}, {0xFFE2E8F0, 0xFF475569}, {0xFFFFEDD5, 0xFFEA580C}};
    const QPair<QRgb, QRgb> colors = medals.at(rank - 1);
    // The painting function runs later, when the table draws the cell, so it captures the rank and
    // colours by value.
    return DesktopTableCell::custom(
        [rank, colors](QPainter &painter, const QRect &content) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            // QRect::center rounds down to a whole pixel, and the added 0.5 makes up for it on odd
            // sizes. In a content rect 81 wide starting at 0, the centre is 40 and the circle
            // spans 28.5 to 52.5, around the true middle of 40.5.
            const QRectF circle(content.center().x() - 12 + 0.5, content.center().y() - 12 + 0.5, 24, 24);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(colors.first));
            painter.drawEllipse(circle);
            painter.setPen(QColor::fromRgba(colors.second));
            painter.setFont(DesktopThemeFonts::font(12, QFont::DemiBold));
            painter.drawText(circle, Qt::AlignCenter, QString::number(rank));
            painter.restore();
        },
        {}, QStringLiteral("第%1名").arg(rank));
}

} // namespace

DesktopCustomerRankingPage::DesktopCustomerRankingPage(DesktopCustomerRankingController *controller,
                                                       DesktopWorkspaceContextController *context,
                                                       bool canAccess, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_context(context)
    , m_canAccess(canAccess)
    , m_chartMetrics(defaultChartMetrics)
{
    setObjectName(QStringLiteral("customer-ranking-page"));
    // Without a context an empty snapshot is used, so the lookups below find nothing and the
    // defaults hold.
    const DesktopWorkspaceContextSnapshot snapshot =
        context ? context->snapshot() : DesktopWorkspaceContextSnapshot();
    const QMap<QString, QString> filters = snapshot.filters();
    if (const auto type = CustomerRank::chartTypeNamed(filters.value(QStringLiteral("chart")))) {
        m_chartType = *type;
    }
    // A saved list replaces the defaults even when it is empty. Unknown names and repeats are
    // dropped and the saved order is kept, since that order is also the order of the chart series.
    if (filters.contains(QStringLiteral("metrics"))) {
        m_chartMetrics.clear();
        for (const QString &piece : filters.value(QStringLiteral("metrics")).split(QLatin1Char(','))) {
            if (const auto metric = CustomerRank::metricNamed(piece);
                metric && !m_chartMetrics.contains(*metric)) {
                m_chartMetrics.append(*metric);
            }
        }
    }
    // A missing value also converts to 0, which is a valid count meaning all customers. The flag
    // tells the two apart, so a missing or unlisted count becomes 10 and a saved 0 stays 0.
    bool topOk = false;
    const int top = filters.value(QStringLiteral("top")).toInt(&topOk);
    m_topCount = topOk && topCounts.contains(top) ? top : 10;

    // The controls must exist before refresh writes to them, and refresh is connected before
    // restore starts a load, so the page sees the changes that load reports.
    build();
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopCustomerRankingPage::refresh);
    }
    refresh();
    // Offsets and focus are copied now and travel with the timer, so whatever the page writes to
    // the context before restore runs cannot change them.
    const double tableOffset = snapshot.tableScrollOffset();
    const double detailOffset = snapshot.detailScrollOffset();
    const std::optional<QString> focusKey = snapshot.focusedElementKey();
    QPointer<DesktopCustomerRankingPage> self(this);
    QTimer::singleShot(0, this, [self, filters, tableOffset, detailOffset, focusKey] {
        if (self) {
            self->restore(filters, tableOffset, detailOffset, focusKey);
        }
    });
}

DesktopCustomerRankingPage::~DesktopCustomerRankingPage() = default;

// Builds the widget tree once, from the header down to the chart. The controls get their values
// later, in refresh; here they only get their options and callbacks.
void DesktopCustomerRankingPage::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("customer-ranking-workspace-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks below capture this guarded pointer instead of a raw one. It turns null when
    // the page is destroyed, so a callback that arrives late does nothing.
    QPointer<DesktopCustomerRankingPage> self(this);

    // Header.
    auto *reset = new DesktopButton(QStringLiteral("重置视图"), DesktopButton::Variant::Outlined);
    reset->setObjectName(QStringLiteral("customer-ranking-reset"));
    reset->setIconName(QStringLiteral("refresh"), 14);
    reset->setOnPressed([self] {
        if (self) {
            self->resetView();
        }
    });
    column->addWidget(new DesktopWorkspaceHeader(
        QStringLiteral("客户排名"),
        QStringLiteral("按项目立项时间聚合客户项目金额、开票金额和回款金额，支持多时间形式和图表维度切换"),
        {reset}));
    column->addSpacing(32);

    // Filters.
    DesktopTimeScopeFilter::Options options;
    options.modes = DesktopTimeScope::modes();
    options.customLabel = QStringLiteral("自定义时间");
    options.firstDate = QDate(1900, 1, 1);
    options.clearable = false;
    // This lambda is not a coroutine itself. It passes the guarded pointer and the options by
    // value to pickRange, whose coroutine frame keeps them while the picker is open.
    options.onPickRange =
        [self](QWidget *context,
               std::optional<DesktopDateRange> initial) -> QCoro::Task<std::optional<DesktopDateRange>> {
        DesktopDateRangePickerOptions picker;
        picker.firstDate = QDate(1900, 1, 1);
        picker.lastDate = QDate(2100, 12, 31);
        picker.initialRange = initial;
        picker.helpText = QStringLiteral("选择项目立项日期");
        return DesktopCustomerRankingPage::pickRange(self, context, picker);
    };
    m_timeFilter = new DesktopTimeScopeFilter(
        timeScope(),
        [self](const DesktopTimeScope &scope) {
            if (self) {
                self->changeTime(scope);
            }
        },
        options);
    m_timeFilter->setObjectName(QStringLiteral("customer-ranking-time"));

    m_metricSelect = select<CustomerRankMetric>(
        QStringLiteral("metric"),
        [](const CustomerRankMetric &metric) { return CustomerRank::label(metric); }, CustomerRank::metrics(),
        150);
    m_metricSelect->setOnChanged([self](const CustomerRankMetric &metric) {
        // The controller is checked here although applyQuery checks it too, because its query is
        // read before that call.
        if (self && self->m_canAccess && self->m_controller) {
            self->applyQuery(self->m_controller->query().withMetric(metric));
        }
    });
    // The option values are the query's ascending flag itself, with false, the descending order,
    // listed first.
    m_directionSelect = select<bool>(
        QStringLiteral("direction"),
        [](const bool &ascending) { return ascending ? QStringLiteral("升序") : QStringLiteral("降序"); },
        {false, true}, 110);
    m_directionSelect->setOnChanged([self](const bool &ascending) {
        if (self && self->m_canAccess && self->m_controller) {
            self->applyQuery(self->m_controller->query().withAscending(ascending));
        }
    });
    auto *sorting = new QWidget;
    auto *sortingLayout = new DesktopFlowLayout(sorting, 16, 12);
    sortingLayout->addWidget(field(QStringLiteral("排序依据"), m_metricSelect));
    sortingLayout->addWidget(field(QStringLiteral("排序方式"), m_directionSelect));

    auto *filters = new QWidget;
    auto *filtersLayout = new QVBoxLayout(filters);
    filtersLayout->setContentsMargins(0, 0, 0, 0);
    filtersLayout->setSpacing(16);
    filtersLayout->addWidget(m_timeFilter);
    filtersLayout->addWidget(sorting);

    m_interval = plainLabel(QString(), 13, QColor(0xFF64748B));
    m_interval->setObjectName(QStringLiteral("customer-ranking-interval"));
    m_interval->setWordWrap(true);
    auto *intervalBox = new RoundedFill(QColor(0xFFEFF6FF), 12);
    intervalBox->setMaximumWidth(460);
    auto *intervalLayout = new QVBoxLayout(intervalBox);
    intervalLayout->setContentsMargins(16, 12, 16, 12);
    intervalLayout->addWidget(m_interval);

    m_filterRow = new QWidget;
    // This has to stay a QBoxLayout: placeFilters casts the row's layout to that type and flips
    // its direction when the width changes.
    auto *filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_filterRow);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(24);
    filterLayout->addWidget(filters, 1);
    filterLayout->addWidget(intervalBox, 0, Qt::AlignTop);
    auto *filterPanel = new DesktopPanel(m_filterRow, 16, false, QMargins(24, 20, 24, 20));
    filterPanel->setObjectName(QStringLiteral("customer-ranking-filter"));
    column->addWidget(filterPanel);
    column->addSpacing(32);

    // The table.
    auto *tableContent = new QWidget;
    auto *tableLayout = new QVBoxLayout(tableContent);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(12);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("customer-ranking-progress"));
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar, since the length of a
    // load is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    tableLayout->addWidget(m_progress);
    m_errorLine = new QWidget;
    m_errorLine->setObjectName(QStringLiteral("customer-ranking-error-line"));
    auto *errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    m_errorText = plainLabel(QString(), 13, QColor(0xFFE24B4A));
    m_errorText->setObjectName(QStringLiteral("customer-ranking-error-text"));
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    m_retry = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text);
    m_retry->setObjectName(QStringLiteral("customer-ranking-retry"));
    m_retry->setOnPressed([self] {
        if (self && self->m_controller) {
            ignoringFailure(self->m_controller->load());
        }
    });
    errorRow->addWidget(m_retry);
    tableLayout->addWidget(m_errorLine);
    m_table = new DesktopDataTable;
    m_table->setObjectName(QStringLiteral("customer-ranking-table"));
    m_table->setMinimumTableWidth(1200);
    m_table->setHeaderHeight(48);
    m_table->setRowHeight(57);
    m_table->setStriped(true);
    m_table->setShowVerticalDividers(false);
    m_table->setEmptyLabel(QStringLiteral("当前条件下暂无客户排名"));
    // User scrolling is remembered in the context. While restore moves the table itself,
    // m_restoring holds this back so the saved offset is not overwritten.
    connect(m_table, &DesktopDataTable::scrollOffsetChanged, this, [self](int offset) {
        if (self && self->m_context && !self->m_restoring) {
            self->m_context->setTableScrollOffset(offset);
        }
    });
    // The stack puts a loading or failure state in the table's place; refreshTable chooses which
    // one is visible and sets the height.
    m_tableArea = new DesktopStateStack(m_table);
    m_tableArea->setObjectName(QStringLiteral("customer-ranking-table-area"));
    tableLayout->addWidget(m_tableArea);
    column->addWidget(
        section(QStringLiteral("客户排名列表"), tableContent, QStringLiteral("customer-ranking-list")));
    column->addSpacing(40);

    // The chart.
    auto *chartContent = new QWidget;
    auto *chartLayout = new QVBoxLayout(chartContent);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(24);
    auto *controls = new RoundedFill(QColor(0xFFF8FAFC), 12);
    controls->setObjectName(QStringLiteral("customer-ranking-chart-controls"));
    auto *controlsLayout = new DesktopFlowLayout(controls, 16, 16);
    controlsLayout->setContentsMargins(16, 16, 16, 16);
    m_chartSelect = select<CustomerRankChartType>(
        QStringLiteral("chart"), [](const CustomerRankChartType &type) { return CustomerRank::label(type); },
        CustomerRank::chartTypes(), 140);
    m_chartSelect->setOnChanged([self](const CustomerRankChartType &type) {
        if (self && self->m_canAccess) {
            self->setChartType(type);
        }
    });
    controlsLayout->addWidget(field(QStringLiteral("图表类型"), m_chartSelect));
    m_metricsSelect = new DesktopMultiOptionSelect<CustomerRankMetric>(
        [](const CustomerRankMetric &metric) { return CustomerRank::label(metric); });
    m_metricsSelect->setObjectName(QStringLiteral("customer-ranking-metrics"));
    m_metricsSelect->setOptions(CustomerRank::metrics());
    m_metricsSelect->setHint(QStringLiteral("请选择"));
    m_metricsSelect->setMaxTags(1);
    m_metricsSelect->setFixedWidth(280);
    m_metricsSelect->setOnChanged([self](const QList<CustomerRankMetric> &metrics) {
        if (self && self->m_canAccess) {
            self->setChartMetrics(metrics);
        }
    });
    controlsLayout->addWidget(field(QStringLiteral("展示指标"), m_metricsSelect));
    m_topSelect = select<int>(QStringLiteral("top"), &topLabel, topCounts, 120);
    m_topSelect->setOnChanged([self](const int &count) {
        if (self && self->m_canAccess) {
            self->setTopCount(count);
        }
    });
    controlsLayout->addWidget(field(QStringLiteral("展示数量"), m_topSelect));
    chartLayout->addWidget(controls);
    m_chart = new DesktopChart;
    m_chart->setObjectName(QStringLiteral("customer-ranking-chart"));
    m_chartArea = new DesktopStateStack(m_chart);
    m_chartArea->stateView()->setObjectName(QStringLiteral("customer-ranking-chart-loading"));
    m_chartArea->stateView()->setFixedHeight(480);
    // The chart area starts in its loading state; refreshChart switches it to the chart once rows
    // are there or no load is running.
    m_chartArea->showLoading(chartLoadingText);
    chartLayout->addWidget(m_chartArea);
    column->addWidget(
        section(QStringLiteral("可视化图表"), chartContent, QStringLiteral("customer-ranking-charts")));
    column->addStretch(1);
    m_scroll->setWidget(body);
    // The page's own scroll position is stored as the detail offset, separate from the table's,
    // with the same guard during restore.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self](int offset) {
        if (self && self->m_context && !self->m_restoring) {
            self->m_context->setDetailScrollOffset(offset);
        }
    });
    // Without the read right a neutral notice stands in the workspace's place.
    m_stack = new DesktopStateStack(m_scroll);
    m_stack->stateView()->setObjectName(QStringLiteral("customer-ranking-unavailable"));
    m_stack->showMessage(unavailableText, QStringLiteral("inbox"));
    root->addWidget(m_stack);

    // This comes last because focusTarget reads controls created above. "year" and "month" lead to
    // the same input; Qt keeps one entry for a filter installed twice, so eventFilter still runs
    // once per event. Keys without a widget are skipped.
    for (const QString &key : {QStringLiteral("mode"), QStringLiteral("year"), QStringLiteral("month"),
                               QStringLiteral("quarter"), QStringLiteral("date"), QStringLiteral("metric"),
                               QStringLiteral("direction"), QStringLiteral("chart"), QStringLiteral("top")}) {
        if (QWidget *target = focusTarget(key)) {
            target->installEventFilter(this);
        }
    }
}

// A static coroutine, so it holds no raw pointer to the page while the picker is open and reaches
// it only through the guarded pointer.
QCoro::Task<std::optional<DesktopDateRange>>
DesktopCustomerRankingPage::pickRange(QPointer<DesktopCustomerRankingPage> self, QWidget *context,
                                      DesktopDateRangePickerOptions options)
{
    const std::optional<DesktopDateRange> chosen = co_await showDesktopDateRangePicker(context, options);
    // While the picker was open the page may have closed, lost access or moved to another time
    // mode. The chosen range no longer applies then, so it is reported as no choice.
    if (!self || !self->m_canAccess || !self->m_controller ||
        self->m_controller->query().mode != CustomerRankTimeMode::custom) {
        co_return std::nullopt;
    }
    co_return chosen;
}

// Maps a saved focus key to its control; an unknown key gives null, as does "mode" when the filter
// has no segments. build, eventFilter and restore share these keys, so a new one has to be known
// to all three.
QWidget *DesktopCustomerRankingPage::focusTarget(const QString &key) const
{
    if (key == QLatin1String("mode")) {
        const QList<DesktopTimeScopeSegment *> segments = m_timeFilter->segments();
        return segments.isEmpty() ? nullptr : segments.first();
    }
    if (key == QLatin1String("year") || key == QLatin1String("month")) {
        return m_timeFilter->periodInput();
    }
    if (key == QLatin1String("quarter")) {
        return m_timeFilter->quarterInput();
    }
    if (key == QLatin1String("date")) {
        return m_timeFilter->rangeFilter();
    }
    if (key == QLatin1String("metric")) {
        return m_metricSelect;
    }
    if (key == QLatin1String("direction")) {
        return m_directionSelect;
    }
    if (key == QLatin1String("chart")) {
        return m_chartSelect;
    }
    if (key == QLatin1String("top")) {
        return m_topSelect;
    }
    return nullptr;
}

// Records which control has the focus so that restore can return to it. It only watches: the base
// class result is passed on and the event still reaches the control.
bool DesktopCustomerRankingPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && m_context && !m_restoring) {
        // "year" and "month" are left out because they share one input and both would match; the
        // query's mode decides between them below.
        for (const QString &key : {QStringLiteral("mode"), QStringLiteral("quarter"), QStringLiteral("date"),
                                   QStringLiteral("metric"), QStringLiteral("direction"),
                                   QStringLiteral("chart"), QStringLiteral("top")}) {
            if (focusTarget(key) == watched) {
                m_context->setFocusedElement(key);
            }
        }
        if (watched == m_timeFilter->periodInput() && m_controller) {
            m_context->setFocusedElement(m_controller->query().mode == CustomerRankTimeMode::month
                                             ? QStringLiteral("month")
                                             : QStringLiteral("year"));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Second half of the construction, run from the event loop. It starts a load with either the saved
// query or the controller's own, then puts back offsets and focus when that load has ended.
// Without access or a controller it does nothing.
void DesktopCustomerRankingPage::restore(const QMap<QString, QString> &filters, double tableOffset,
                                         double detailOffset, std::optional<QString> focusKey)
{
    if (!m_canAccess || !m_controller) {
        return;
    }
    const QDateTime now = AppClock::now();
    // save writes this marker with every stored view, so its absence means there is no saved query
    // to apply.
    if (filters.value(QStringLiteral("applied")) == QLatin1String("true")) {
        const DesktopCustomerRankingQuery query = DesktopCustomerRankingQuery::fromFilters(filters, now);
        // The parameters are built only for the check: a FormatError here shows that the saved
        // values do not form a valid query before the controller is given them.
        try {
            query.toQueryParameters();
        } catch (const FormatError &) {
            // A saved period that is no longer valid: the controller's own query is read instead.
            ignoringFailure(m_controller->load());
            return;
        }
        // The ranked metric joins the chart list before the load starts, so refreshes during the
        // load already include it.
        includeMetric(query.metric);
        ignoringFailure(m_controller->apply(query));
    } else {
        includeMetric(m_controller->query().metric);
        ignoringFailure(m_controller->load());
    }
    QPointer<DesktopCustomerRankingPage> self(this);
    // The offsets apply once the rows are in: after the load (or at once when it already ended).
    auto jump = std::make_shared<QMetaObject::Connection>();
    // Runs on every controller change until it finds access granted and no load in progress, then
    // disconnects itself, so later reloads do not move the user's position. The connection sits
    // behind a shared pointer because the lambda is created before the connection exists.
    const auto apply = [self, tableOffset, detailOffset, focusKey, jump] {
        if (!self || !self->m_canAccess || (self->m_controller && self->m_controller->isLoading())) {
            return;
        }
        QObject::disconnect(*jump);
        // The jump waits one more event loop turn, so the refresh for the same change has filled
        // the table before the offsets are set.
        QTimer::singleShot(0, self, [self, tableOffset, detailOffset, focusKey] {
            if (!self || !self->m_canAccess) {
                return;
            }
            // Both scroll handlers skip saving while this is set. Otherwise a clamped position
            // would replace the stored one: a saved offset of 900 with a maximum of 600 moves the
            // bar to 600.
            self->m_restoring = true;
            self->m_table->setScrollOffset(int(tableOffset));
            QScrollBar *bar = self->m_scroll->verticalScrollBar();
            bar->setValue(qBound(0, int(detailOffset), bar->maximum()));
            self->m_restoring = false;
            if (focusKey) {
                if (QWidget *target = self->focusTarget(*focusKey)) {
                    target->setFocus(Qt::OtherFocusReason);
                }
            }
        });
    };
    *jump = connect(m_controller, &ChangeNotifier::changed, this, apply);
    // Covers a load that ended before the connection was made and would send no further change.
    apply();
}

// Repeating the current value does nothing. The visible state changes at once, while loading or
// suspending the controller is left to the event loop.
void DesktopCustomerRankingPage::setCanAccess(bool canAccess)
{
    if (canAccess == m_canAccess) {
        return;
    }
    m_canAccess = canAccess;
    refresh();
    QPointer<DesktopCustomerRankingPage> self(this);
    // The value is captured per call, so two quick changes each queue their own step, and both the
    // page and the controller are checked again when it runs.
    QTimer::singleShot(0, this, [self, canAccess] {
        if (!self || !self->m_controller) {
            return;
        }
        if (canAccess) {
            ignoringFailure(self->m_controller->load());
        } else {
            self->m_controller->suspend();
        }
    });
}

// Common path for time, metric and direction changes and for resetView. The controller takes the
// query first; what follows works on the new query, so the order matters.
void DesktopCustomerRankingPage::applyQuery(const DesktopCustomerRankingQuery &query)
{
    if (!m_canAccess || !m_controller) {
        return;
    }
    try {
        // A FormatError leaves here before anything is saved or redrawn: the user gets a toast,
        // and the chart metrics, table offset and stored view stay as they were.
        ignoringFailure(m_controller->apply(query));
    } catch (const FormatError &error) {
        DesktopToast::showError(this, error.message());
        return;
    }
    includeMetric(query.metric);
    // A new ranking is read from its first row. The context gets the 0 directly as well, so it
    // does not depend on the table reporting a change.
    m_table->setScrollOffset(0);
    if (m_context) {
        m_context->setTableScrollOffset(0);
    }
    save();
    refresh();
}

// Translates the query into the filter's form; changeTime goes the other way. Without a controller
// it describes the current period.
DesktopTimeScope DesktopCustomerRankingPage::timeScope() const
{
    const DesktopCustomerRankingQuery query =
        m_controller ? m_controller->query() : DesktopCustomerRankingQuery::current(AppClock::now());
    // A quarter is anchored at its first month: quarter 2 gives 3 * 2 - 2 = 4, April. changeTime
    // turns April back into quarter 2.
    const int month = query.mode == CustomerRankTimeMode::quarter ? 3 * query.quarter - 2 : query.month;
    std::optional<QDateTime> anchor;
    const QDate anchorDate(query.year, qBound(1, month, 12), 1);
    // A year that QDate cannot represent leaves the scope without an anchor.
    if (anchorDate.isValid()) {
        anchor = QDateTime(anchorDate, QTime(0, 0));
    }
    std::optional<DesktopDateRange> range;
    const std::optional<QDate> begin = customerRankParseDate(query.customBegin);
    const std::optional<QDate> end = customerRankParseDate(query.customEnd);
    // Both ends must parse; a half-filled custom period gives no range.
    if (begin && end) {
        range = DesktopDateRange{*begin, *end};
    }
    return DesktopTimeScope(CustomerRank::name(query.mode), anchor, range);
}

void DesktopCustomerRankingPage::changeTime(const DesktopTimeScope &scope)
{
    if (!m_canAccess || !m_controller) {
        return;
    }
    const std::optional<CustomerRankTimeMode> mode = CustomerRank::timeModeNamed(scope.mode());
    // A mode name unknown to the ranking is ignored and the query stays as it is.
    if (!mode) {
        return;
    }
    const DesktopCustomerRankingQuery query = m_controller->query();
    // A change of mode starts over from today's year and month, the first quarter and no custom
    // dates. The period inside the reported scope is not used in this case.
    if (*mode != query.mode) {
        const QDate today = AppClock::today();
        applyQuery(query.withMode(*mode)
                       .withYear(today.year())
                       .withMonth(today.month())
                       .withQuarter(1)
                       .withCustom(QString(), QString()));
        return;
    }
    // Without a range both custom dates are cleared, so none of the earlier period remains.
    if (*mode == CustomerRankTimeMode::custom) {
        const std::optional<DesktopDateRange> range = scope.customRange();
        applyQuery(range ? query.withCustom(customerRankDate(range->start), customerRankDate(range->end))
                         : query.withCustom(QString(), QString()));
        return;
    }
    if (const std::optional<QDateTime> anchor = scope.anchor()) {
        const QDate day = anchor->toLocalTime().date();
        // All three fields follow the chosen day, whichever the mode uses. The quarter comes from
        // whole-number division: April gives (4 - 1) / 3 + 1 = 2, and December gives 11 / 3 + 1 =
        // 4.
        applyQuery(query.withYear(day.year()).withMonth(day.month()).withQuarter((day.month() - 1) / 3 + 1));
    }
}

// The chart settings belong to the page, so this redraws the rows already loaded and asks the
// controller for nothing. The same holds for the two setters below.
void DesktopCustomerRankingPage::setChartType(CustomerRankChartType type)
{
    m_chartType = type;
    save();
    refresh();
}

void DesktopCustomerRankingPage::setChartMetrics(const QList<CustomerRankMetric> &metrics)
{
    m_chartMetrics = metrics;
    // The ranked metric cannot be taken out of the chart. If the ranking is by profitAmount and
    // only projectAmount is chosen, the list becomes profitAmount, projectAmount.
    if (m_controller && !m_chartMetrics.contains(m_controller->query().metric)) {
        m_chartMetrics.prepend(m_controller->query().metric);
    }
    save();
    refresh();
}

void DesktopCustomerRankingPage::setTopCount(int count)
{
    m_topCount = count;
    save();
    refresh();
}

void DesktopCustomerRankingPage::resetView()
{
    m_chartType = CustomerRankChartType::bar;
    m_chartMetrics = defaultChartMetrics;
    m_topCount = 10;
    // Shows the default chart settings even when applyQuery returns early for lack of access or a
    // controller. When the query is accepted, applyQuery saves them with it and redraws.
    refresh();
    applyQuery(DesktopCustomerRankingQuery::current(AppClock::now()));
}

// Puts a missing metric first, making it the first chart series, and leaves a list that has it
// untouched. It neither saves nor redraws; that is up to the caller.
void DesktopCustomerRankingPage::includeMetric(CustomerRankMetric metric)
{
    if (!m_chartMetrics.contains(metric)) {
        m_chartMetrics.prepend(metric);
    }
}

// Writes the whole view as text pairs that the constructor and restore read back. The filter map
// is built afresh each time, so keys from an earlier save do not linger in it.
void DesktopCustomerRankingPage::save()
{
    if (!m_context || !m_controller) {
        return;
    }
    QMap<QString, QString> filters;
    filters.insert(QStringLiteral("applied"), QStringLiteral("true"));
    for (const auto &[key, value] : m_controller->query().toFilters()) {
        filters.insert(key, value);
    }
    // Added after the query's own pairs, so these keys win if a name should occur in both.
    filters.insert(QStringLiteral("chart"), CustomerRank::name(m_chartType));
    filters.insert(QStringLiteral("top"), QString::number(m_topCount));
    QStringList names;
    for (CustomerRankMetric metric : std::as_const(m_chartMetrics)) {
        names.append(CustomerRank::name(metric));
    }
    filters.insert(QStringLiteral("metrics"), names.join(QLatin1Char(',')));
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    // Only the filters are set in the changes; the rest comes from the current snapshot, including
    // the offsets stored by the scroll handlers.
    m_context->update(m_context->snapshot().copyWith(changes));
}

// The wording for all time also covers a missing controller and a period that cannot be formed, so
// the label has text in every state.
QString DesktopCustomerRankingPage::intervalText() const
{
    if (!m_controller) {
        return QStringLiteral("当前立项时间区间：全部时间");
    }
    try {
        const QPair<QString, QString> bounds = m_controller->query().bounds();
        if (bounds.first.isEmpty()) {
            return QStringLiteral("当前立项时间区间：全部时间");
        }
        return QStringLiteral("当前立项时间区间：") + bounds.first + QStringLiteral(" 至 ") + bounds.second;
    } catch (const FormatError &) {
        return QStringLiteral("当前立项时间区间：全部时间");
    }
}

int DesktopCustomerRankingPage::tableAreaHeight(int rows)
{
    // The height grows with the rows up to eight, after which the table scrolls: 3 rows give 49 +
    // 57 * 3 = 220, and 8 or more give 505. The 57 must match the row height set in build.
    return rows == 0 ? 240 : 49 + 57 * qMin(rows, 8);
}

void DesktopCustomerRankingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFilters();
}

// Puts the interval box beside the filters when the row is wide enough and below them otherwise,
// with a smaller gap. Both resizing and refresh call it.
void DesktopCustomerRankingPage::placeFilters()
{
    auto *layout = static_cast<QBoxLayout *>(m_filterRow->layout());
    const bool beside = m_filterRow->width() >= filtersBesideWidth;
    layout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout->setSpacing(beside ? 24 : 16);
}

// Brings every control, the table and the chart in line with the controller's query and the page's
// chart settings. It runs on each controller change and after local changes, so it must not start
// a load itself.
void DesktopCustomerRankingPage::refresh()
{
    if (m_canAccess) {
        m_stack->showBody();
    } else {
        m_stack->showMessage(unavailableText, QStringLiteral("inbox"));
    }
    // Access is shown even without a controller; everything below reads the controller.
    if (!m_controller) {
        return;
    }
    const DesktopCustomerRankingQuery &query = m_controller->query();
    m_timeFilter->setScope(timeScope());
    m_metricSelect->setValue(query.metric);
    m_directionSelect->setValue(query.ascending);
    m_interval->setText(intervalText());
    // As wide as its text allows, up to 460, before it wraps.
    const int textWidth = m_interval->fontMetrics().horizontalAdvance(m_interval->text()) + 2;
    // The 32 is the box's left and right margin of 16 each. A text width of 300 sets 300 as the
    // minimum, while 500 is held at 428 and the text wraps.
    m_interval->setMinimumWidth(qMin(textWidth, 460 - 32));
    m_chartSelect->setValue(m_chartType);
    m_topSelect->setValue(m_topCount);
    // The ranked metric is locked in the selector, matching the rule setChartMetrics keeps for the
    // list.
    m_metricsSelect->setLocked({query.metric});
    m_metricsSelect->setSelected(m_chartMetrics);
    refreshTable();
    refreshChart();
    placeFilters();
}

void DesktopCustomerRankingPage::refreshTable()
{
    const QList<DesktopCustomerRankingRow> rows = m_controller->rows();
    const bool loading = m_controller->isLoading();
    const std::optional<QString> &error = m_controller->error();
    m_progress->setVisible(loading);
    // With rows present, a failed reload keeps them on screen under this line. With no rows, the
    // failure takes the table's place further down and the line stays hidden.
    m_errorLine->setVisible(error && !rows.isEmpty());
    m_errorText->setText(error ? QStringLiteral("刷新失败：") + *error : QString());
    m_retry->setActive(!loading);
    m_tableArea->setFixedHeight(tableAreaHeight(int(rows.size())));
    // No rows, no load and no error means a truly empty result, which goes on to the table and its
    // empty label. Inside this branch a finished load implies that an error is set, so it can be
    // read below.
    if (rows.isEmpty() && (loading || error)) {
        if (loading) {
            m_tableArea->showLoading(QStringLiteral("正在加载客户排名"));
        } else {
            // The retry action holds a guarded pointer to the controller, not the page, and does
            // nothing once the controller is gone.
            QPointer<DesktopCustomerRankingController> controller = m_controller;
            m_tableArea->showFailure(*error, [controller] {
                if (controller) {
                    ignoringFailure(controller->load());
                }
            });
        }
        return;
    }
    const CustomerRankMetric ranked = m_controller->query().metric;
    // Columns are rebuilt on each refresh because the highlighted one moves with the ranked
    // metric. Their order must match the cells below: rank, customer, then the metrics in the
    // order CustomerRank::metrics gives.
    QList<DesktopTableColumn> columns;
    columns.append(DesktopTableColumn{
        .key = QStringLiteral("rank"),
        .title = QStringLiteral("名次"),
        .width = 80,
        .textAlign = Qt::AlignHCenter,
        .cellBuilder = [](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
            // The rank is read back from the first cell's text, which the row loop writes as a
            // number from 1 up.
            return rankCell(row.cells.value(0).toInt());
        }});
    columns.append(DesktopTableColumn{.key = QStringLiteral("clientName"),
                                      .title = QStringLiteral("客户名称"),
                                      .flex = 3,
                                      .minWidth = 220,
                                      .textAlign = Qt::AlignLeft});
    for (CustomerRankMetric metric : CustomerRank::metrics()) {
        DesktopTableColumn column{.key = CustomerRank::name(metric),
                                  .title = CustomerRank::label(metric),
                                  .flex = 1,
                                  .minWidth = 150,
                                  .fontWeight = QFont::DemiBold,
                                  .textAlign = Qt::AlignRight};
        if (metric == ranked) {
            column.color = QColor(0xFF1D4ED8);
            // The colours go through fromRgba to keep their low alpha, fading from 26 to 10 out of
            // 255; the QColor constructor used elsewhere would make them opaque.
            column.headerGradient =
                QPair<QColor, QColor>(QColor::fromRgba(0x1A3B82F6), QColor::fromRgba(0x0A3B82F6));
        }
        columns.append(column);
    }
    QList<DesktopTableRowData> tableRows;
    for (int index = 0; index < rows.size(); ++index) {
        const DesktopCustomerRankingRow &row = rows.at(index);
        // The rank is simply the row's place in the controller's list, so equal amounts still get
        // different numbers.
        QStringList cells{QString::number(index + 1),
                          row.clientName().isEmpty() ? QStringLiteral("-") : row.clientName()};
        for (CustomerRankMetric metric : CustomerRank::metrics()) {
            cells.append(row.display(metric));
        }
        tableRows.append(DesktopTableRowData{QStringLiteral("rank-") + QString::number(index), cells,
                                             QStringLiteral("第%1名 %2").arg(index + 1).arg(cells.at(1))});
    }
    m_table->setColumns(columns);
    m_table->setRows(tableRows);
    m_tableArea->showBody();
}

void DesktopCustomerRankingPage::refreshChart()
{
    const QList<DesktopCustomerRankingRow> rows = m_controller->rows();
    // Only a first load hides the chart; during a reload the earlier rows stay drawn. After a
    // failure without rows the chart itself appears with its empty text.
    if (m_controller->isLoading() && rows.isEmpty()) {
        m_chartArea->showLoading(chartLoadingText);
        return;
    }
    m_chartArea->showBody();
    // The cut affects the chart alone; the table lists every row. mid accepts a count beyond the
    // end, so 7 rows with a count of 10 give all 7.
    const QList<DesktopCustomerRankingRow> shown = m_topCount == 0 ? rows : rows.mid(0, m_topCount);
    m_chart->setData(
        customerRankingChartData(shown, m_chartMetrics, m_chartType, m_controller->rowsRevision()));
}
