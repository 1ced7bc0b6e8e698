/*
 * Draws grouped bars or smoothed lines from exact decimals, with an empty state, a scrolling
 * canvas, a fixed legend and a panel of text for the selected category. New data goes through
 * setData to rebuild, which swaps the widgets that depend on it and ends in relayout; a resize
 * runs relayout alone. The static geometry functions size the canvas and the plot for both
 * relayout and the canvas's painting, which keeps the hit areas over the slots that are painted.
 * Hit areas report to select, which changes the selection and the panel but leaves the hit areas
 * in place.
 */
#include "kit/chart/desktop_chart.h"

#include "kit/feedback/desktop_state_view.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb gridColor = 0xFFF1F5F9;
constexpr QRgb zeroColor = 0xFFDCDFE6;
constexpr QRgb labelColor = 0xFF909399;
constexpr QRgb legendColor = 0xFF64748B;
constexpr QRgb panelColor = 0xFFF8FAFC;
// The top edge of the plot in every form. The pixels above it leave room for the legend, which
// lies over the canvas and doesn't scroll with it.
constexpr int plotTop = 64;

qreal textScale()
{
    return DesktopThemeFonts::textScaleFactor();
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The grid ratios: 0 to 1 in quarters, or -1 to 1 in halves, each exact in decimal.
QList<Decimal> ratios(bool negative)
{
    // The quarters and halves are built from an unscaled integer and a number of decimals, so 25
    // with 2 is exactly 0.25 and no tick starts from a binary fraction.
    if (negative) {
        return {Decimal(-1), Decimal::fromUnscaled(-5, 1), Decimal(0), Decimal::fromUnscaled(5, 1),
                Decimal(1)};
    }
    return {Decimal(0), Decimal::fromUnscaled(25, 2), Decimal::fromUnscaled(5, 1),
            Decimal::fromUnscaled(75, 2), Decimal(1)};
}

// The value axis shared by all series: the magnitude that reaches its end, and whether it also
// runs below zero.
struct Scale
{
    // Stays 1 when each value is zero or missing, because the painting divides by it.
    Decimal maxAbs = Decimal(1);
    bool negative = false;
};

// Looks through every series, so bars and lines of different series can be compared on one axis.
// Values of 300 and -1200 give a maxAbs of 1200 and negative set, and the axis then runs from
// -1200 to 1200.
Scale scaleOf(const DesktopChartData &data)
{
    Scale scale;
    Decimal largest;
    for (const DesktopChartSeries &series : data.series) {
        for (const std::optional<Decimal> &value : series.values) {
            if (!value) {
                continue;
            }
            if (value->isNegative()) {
                scale.negative = true;
            }
            if (value->abs() > largest) {
                largest = value->abs();
            }
        }
    }
    if (!largest.isZero()) {
        scale.maxAbs = largest;
    }
    return scale;
}

// A dash of 5 every 9 pixels from the start towards the end, the last one cut at the end.
void dashed(QPainter &painter, const QPointF &from, const QPointF &to)
{
    const QPointF delta = to - from;
    const qreal length = std::hypot(delta.x(), delta.y());
    // A line without length has no direction, and the division below would be by zero.
    if (length <= 0) {
        return;
    }
    const QPointF unit = delta / length;
    // A line of 20 pixels gets dashes at 0 to 5, 9 to 14 and 18 to 20; qMin cuts the last one.
    for (qreal at = 0; at < length; at += 9) {
        painter.drawLine(from + unit * at, from + unit * qMin(at + 5, length));
    }
}

} // namespace

// The painted chart itself.
class DesktopChart::Canvas final : public QWidget
{
public:
    // Created without a parent, since the scroll area takes ownership of it in setWidget. The
    // chart pointer is only for reading data and selection.
    explicit Canvas(DesktopChart *chart)
        : QWidget(nullptr)
        , m_chart(chart)
    {
        // The chart sits on the white of its card.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DesktopChart *m_chart;
};

// One category's focusable slot over the canvas.
class DesktopChart::HitArea final : public QWidget
{
public:
    // The parent is the canvas, so the slot scrolls with the drawing; the index is the category's
    // position in the data and holds until the next rebuild.
    HitArea(DesktopChart *chart, int index, QWidget *parent)
        : QWidget(parent)
        , m_chart(chart)
        , m_index(index)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
    }

protected:
    // A press on a slot that already has the focus brings no focus-in event, so the press has to
    // select by itself. On another slot select runs for both events, with the same result.
    void mousePressEvent(QMouseEvent *) override { m_chart->select(m_index, true); }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        m_chart->select(m_index, true);
    }
    void enterEvent(QEnterEvent *) override
    {
        // Hovering passes the present inspecting state on: an open panel follows the mouse to the
        // new category, and a closed one stays closed. A slot that is already selected needs no
        // update.
        if (m_chart->selectedIndex() != m_index) {
            m_chart->select(m_index, m_chart->isInspecting());
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        if (hasFocus()) {
            QPainter painter(this);
            painter.setPen(QPen(withAlpha(QColor(0xFF3B82F6), 0.6), 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }

private:
    DesktopChart *m_chart;
    int m_index;
};

// The series' colours and labels, centred and wrapping, over the top of the chart area.
class DesktopChart::Legend final : public QWidget
{
public:
    explicit Legend(QWidget *parent)
        : QWidget(parent)
    {
        // A legend of several rows can reach down over the hit areas, and the mouse must still get
        // through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setSeries(QList<QPair<QString, QColor>> series)
    {
        m_series = std::move(series);
        update();
    }

    // The rows of items for a width: each item a 10 × 10 dot, 8, the label; 24 between items.
    QList<QList<int>> rows(int width) const
    {
        const QFontMetrics metrics(DesktopThemeFonts::font(13));
        QList<QList<int>> result;
        int used = 0;
        for (int index = 0; index < m_series.size(); ++index) {
            const int itemWidth = 18 + metrics.horizontalAdvance(m_series.at(index).first);
            // An item starts a new row only when the current one already holds something, so a
            // label wider than the legend gets a row to itself. With a width of 200 and items of
            // 80, two take 80 + 24 + 80 = 184, and a third would need 288 and wraps.
            if (result.isEmpty() || (used > 0 && used + 24 + itemWidth > width)) {
                result.append(QList<int>());
                used = 0;
            }
            used += (used > 0 ? 24 : 0) + itemWidth;
            result.last().append(index);
        }
        return result;
    }

    // The height of the rows with 8 between them, none after the last: two rows of 16 take 40. It
    // uses the same rows and font as the painting, so relayout reserves what will be drawn.
    int heightFor(int width) const
    {
        const int lineHeight = QFontMetrics(DesktopThemeFonts::font(13)).height();
        const qsizetype count = rows(width).size();
        return count == 0 ? 0 : int(count * lineHeight + (count - 1) * 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = DesktopThemeFonts::font(13);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        int y = 0;
        for (const QList<int> &row : rows(width())) {
            // The row's width is summed before drawing to find its centred start. The 24 between
            // items counts from the second item on, so no gap trails the row and shifts it to the
            // left.
            int total = 0;
            for (int index : row) {
                total += (total > 0 ? 24 : 0) + 18 + metrics.horizontalAdvance(m_series.at(index).first);
            }
            int x = (width() - total) / 2;
            for (int index : row) {
                const auto &[label, color] = m_series.at(index);
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(QRectF(x, y + (metrics.height() - 10) / 2.0, 10, 10));
                painter.setPen(QColor(legendColor));
                const int textWidth = metrics.horizontalAdvance(label);
                painter.drawText(QRect(x + 18, y, textWidth + 2, metrics.height()), Qt::AlignVCenter, label);
                x += 18 + textWidth + 24;
            }
            y += metrics.height() + 8;
        }
    }

private:
    QList<QPair<QString, QColor>> m_series;
};

// The selected category's description as selectable text on a light panel.
class DesktopChart::Inspection final : public QWidget
{
public:
    explicit Inspection(QWidget *parent)
        : QWidget(parent)
        , m_label(new QLabel(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        // Descriptions come from the data, and plain text keeps any markup in them from being
        // interpreted.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_label->setFont(DesktopThemeFonts::font(13));
        m_label->setWordWrap(true);
        layout->addWidget(m_label);
    }

    void setText(const QString &text) { m_label->setText(text); }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(panelColor));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QLabel *m_label;
};

// Built on the first call and shared after that, so the reference stays valid. The chart itself
// draws with the colour each series carries and doesn't read this list.
const QList<QColor> &DesktopChart::seriesColors()
{
    static const QList<QColor> colors{QColor(0xFF3B82F6), QColor(0xFF10B981), QColor(0xFF8B5CF6),
                                      QColor(0xFFF59E0B), QColor(0xFFEC4899)};
    return colors;
}

DesktopChart::DesktopChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-chart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *empty = new DesktopStateView(this);
    empty->setIconName(QStringLiteral("inbox"));
    empty->setFixedHeight(480);
    m_empty = empty;
    layout->addWidget(m_empty);

    // The chart area has no layout: relayout places the scroll area and the legend in it by hand,
    // because the two overlap.
    m_chartArea = new QWidget(this);
    m_scroll = new QScrollArea(m_chartArea);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size relayout gives it; a resizable one would be stretched to the
    // viewport by the scroll area.
    m_scroll->setWidgetResizable(false);
    QPalette viewport = m_scroll->viewport()->palette();
    viewport.setColor(QPalette::Window, Qt::white);
    m_scroll->viewport()->setPalette(viewport);
    m_canvas = new Canvas(this);
    m_scroll->setWidget(m_canvas);
    m_legend = new Legend(m_chartArea);
    layout->addWidget(m_chartArea);

    m_inspection = new Inspection(this);
    layout->addWidget(m_inspection);
    m_inspection->hide();
    // Shows the empty state and sets the object names before any data arrives.
    rebuild();
}

DesktopChart::~DesktopChart() = default;

QWidget *DesktopChart::canvas() const
{
    return m_canvas;
}

// The pointers last only until the next setData, which deletes the hit areas and creates new ones.
QList<QWidget *> DesktopChart::hitAreas() const
{
    QList<QWidget *> areas;
    for (HitArea *area : m_hitAreas) {
        areas.append(area);
    }
    return areas;
}

void DesktopChart::setData(DesktopChartData data)
{
    // Both comparisons need the old data, so they come before the move. A change of form under the
    // same revision keeps the selection and the open panel, but scrolls back to the start.
    const bool newData = data.revision != m_data.revision;
    const bool scrollBack = data.form != m_data.form || data.categories.size() != m_data.categories.size();
    m_data = std::move(data);
    if (newData) {
        m_selected = 0;
        m_inspecting = false;
    }
    rebuild();
    if (scrollBack) {
        QPointer<DesktopChart> self(this);
        // The scroll bars are reset on the next turn of the event loop, once the new canvas size
        // has reached them. The guard covers a chart deleted before then.
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->m_scroll->horizontalScrollBar()->setValue(0);
                self->m_scroll->verticalScrollBar()->setValue(0);
            }
        });
    }
}

// Clamps the index to the categories, so -1 selects the first and a number past the end the last;
// without categories nothing changes. It must not rebuild, since a hit area calls it from inside
// its own event handler.
void DesktopChart::select(int index, bool inspect)
{
    const int count = int(m_data.categories.size());
    if (count == 0) {
        return;
    }
    m_selected = qBound(0, index, count - 1);
    m_inspecting = inspect;
    refreshInspection();
    m_canvas->update();
}

void DesktopChart::refreshInspection()
{
    const int count = int(m_data.categories.size());
    // The inspecting flag alone isn't enough, as the data may have become empty under the same
    // revision while the panel was open.
    const bool shown = m_inspecting && count > 0 && !m_data.series.isEmpty();
    if (shown) {
        // A category without a description gives an empty text, since value returns a default
        // beyond the end of the list.
        m_inspection->setText(m_data.descriptions.value(qBound(0, m_selected, count - 1)));
    }
    m_inspection->setVisible(shown);
}

void DesktopChart::rebuild()
{
    m_canvas->setObjectName(m_data.name + QStringLiteral("-canvas"));
    m_inspection->setObjectName(m_data.name + QStringLiteral("-inspection"));
    const bool empty = m_data.categories.isEmpty() || m_data.series.isEmpty();
    // The cast relies on the constructor having stored a DesktopStateView in m_empty.
    static_cast<DesktopStateView *>(m_empty)->setMessage(m_data.emptyText);
    m_empty->setVisible(empty);
    m_chartArea->setVisible(!empty);
    // The old hit areas go even when the new data is empty, so none keeps an index into categories
    // that no longer exist.
    qDeleteAll(m_hitAreas);
    m_hitAreas.clear();
    if (!empty) {
        // The number of categories can shrink under the same revision, so the kept selection is
        // brought back into range. With 8 selected and 5 categories left it becomes 4.
        m_selected = qBound(0, m_selected, int(m_data.categories.size()) - 1);
        for (int index = 0; index < m_data.categories.size(); ++index) {
            auto *area = new HitArea(this, index, m_canvas);
            area->setObjectName(m_data.name + QStringLiteral("-row-") + QString::number(index));
            const QString description = m_data.descriptions.value(index);
            area->setToolTip(desktopPlainToolTip(description));
            area->setAccessibleName(description);
            // Children added to a parent that is already visible stay hidden until they are shown.
            area->show();
            m_hitAreas.append(area);
        }
        QList<QPair<QString, QColor>> legend;
        for (const DesktopChartSeries &series : m_data.series) {
            legend.append({series.label, series.color});
        }
        m_legend->setSeries(legend);
    }
    refreshInspection();
    relayout();
}

void DesktopChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesktopChart::relayout()
{
    // Asks whether the area would show once the chart itself does, so the layout is also worked
    // out before the chart is first shown. While the empty state is up there is nothing to place.
    if (!m_chartArea->isVisibleTo(this)) {
        return;
    }
    const qreal scale = textScale();
    const int categories = int(m_data.categories.size());
    const int series = int(m_data.series.size());
    const int height = chartHeight(scale);
    const bool horizontal = m_data.form == DesktopChartForm::horizontalBars;
    // Horizontal bars fill the width exactly and scroll only vertically, so the vertical scroll
    // bar's width comes off first; otherwise it would cover the right edge of the canvas.
    const int available =
        qMax(1, width() - (horizontal ? m_scroll->verticalScrollBar()->sizeHint().width() : 0));
    const QSize canvas = canvasSize(m_data.form, categories, series, available, scale);
    m_canvas->setFixedSize(canvas);
    // The bar in the scrolling direction is always on and the other always off. The space left for
    // the canvas then doesn't depend on whether the content overflows.
    m_scroll->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // For the forms that scroll sideways the scroll bar's height is added, so it sits below the
    // canvas rather than over the category labels.
    const int areaHeight =
        horizontal ? height : height + m_scroll->horizontalScrollBar()->sizeHint().height();
    m_chartArea->setFixedHeight(areaHeight);
    m_scroll->setGeometry(0, 0, width(), areaHeight);
    const int legendWidth = qMax(1, width() - 48);
    m_legend->setGeometry(24, 16, legendWidth, m_legend->heightFor(legendWidth));
    m_legend->raise();

    const QRectF plot = plotRect(m_data.form, canvas, scale);
    for (int index = 0; index < m_hitAreas.size(); ++index) {
        HitArea *area = m_hitAreas.at(index);
        // The slots divide the plot as the painting does, but reach beyond it to cover the
        // category labels: to the left for horizontal bars, below the plot otherwise.
        // toAlignedRect rounds outwards, so neighbours may overlap by a pixel but leave no gap.
        if (horizontal) {
            const qreal slot = (plot.bottom() - plotTop) / categories;
            area->setGeometry(QRectF(0, plotTop + index * slot, canvas.width(), slot).toAlignedRect());
        } else {
            const qreal slot = (canvas.width() - 24 - plot.left()) / categories;
            area->setGeometry(
                QRectF(plot.left() + index * slot, plotTop, slot, canvas.height() - plotTop).toAlignedRect());
        }
    }
    m_canvas->update();
}

// With horizontal bars, up to four series stay at the least band of 76 (13 × 4 + 20 = 72), and
// five need 85.
int DesktopChart::band(DesktopChartForm form, int seriesCount)
{
    return form == DesktopChartForm::horizontalBars ? qMax(13 * seriesCount + 20, 76) : 110;
}

int DesktopChart::chartHeight(qreal scale)
{
    return qMax(int(std::round(360 * scale)), 480);
}

// Only one direction grows with the categories. At text scale 1, ten categories of vertical bars
// need 110 × 10 + 108 + 24 = 1232 pixels of width and keep the height of 480. Ten of horizontal
// bars with two series keep the given width and need 76 × 10 + 104 = 864 of height.
QSize DesktopChart::canvasSize(DesktopChartForm form, int categories, int seriesCount, int availableWidth,
                               qreal scale)
{
    const int height = chartHeight(scale);
    const int bandSize = band(form, seriesCount);
    if (form == DesktopChartForm::horizontalBars) {
        return QSize(availableWidth, qMax(height, categories * bandSize + 104));
    }
    return QSize(qMax(availableWidth, bandSize * categories + 108 + 24), height);
}

// The left margin holds the tick labels, or the wider category names of horizontal bars; the right
// one is 24. A vertical canvas of 1232 × 480 at scale 1 gives a plot from (108, 64) to (1208,
// 428), which leaves each of ten categories its band of 110.
QRectF DesktopChart::plotRect(DesktopChartForm form, const QSize &canvas, qreal scale)
{
    const bool horizontal = form == DesktopChartForm::horizontalBars;
    const qreal left = horizontal ? 160 : 108;
    const qreal bottom = horizontal ? canvas.height() - 44 : canvas.height() - 52 * scale;
    return QRectF(QPointF(left, plotTop), QPointF(canvas.width() - 24, bottom));
}

// A negative tick is below 10000 whatever its size, so -25000 is written in full while 25000
// becomes "2.5w".
QString DesktopChart::tickLabel(const Decimal &tick)
{
    if (tick < Decimal(10000)) {
        return tick.toFixed(0);
    }
    return (tick * Decimal::fromUnscaled(1, 4)).toFixed(1) + QLatin1Char('w');
}

// Goes from the lowest grid line to the highest: a largest magnitude of 20000 without negatives
// gives 0, 5000, 1.0w, 1.5w and 2.0w.
QList<QString> DesktopChart::tickLabels(const Decimal &maxAbs, bool negative)
{
    QList<QString> labels;
    for (const Decimal &ratio : ratios(negative)) {
        labels.append(tickLabel(maxAbs * ratio));
    }
    return labels;
}

void DesktopChart::Canvas::paintEvent(QPaintEvent *)
{
    const DesktopChartData &data = m_chart->m_data;
    const int n = int(data.categories.size());
    const int m = int(data.series.size());
    if (n == 0 || m == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = textScale();
    const bool horizontal = data.form == DesktopChartForm::horizontalBars;
    const QRectF rect = plotRect(data.form, size(), scale);
    const Scale axis = scaleOf(data);
    const qreal lower = axis.negative ? -1 : 0;
    // Turns a ratio of the largest magnitude into a pixel on the value axis. With negatives the
    // axis starts at -1, so 0 lands at a share of 0.5 and -0.5 at 0.25; without them the ratio is
    // the share. Vertical positions count up from the bottom, because y grows downwards.
    const auto position = [&](qreal ratio) {
        const qreal share = (ratio - lower) / (1 - lower);
        return horizontal ? rect.left() + share * rect.width() : rect.bottom() - share * rect.height();
    };
    const qreal zero = position(0);
    // The length of one category's slot along the category axis; labels, highlight, bars and
    // points are all placed by it.
    const qreal d = (horizontal ? rect.height() : rect.width()) / n;
    const qreal start = horizontal ? rect.top() : rect.left();
    const auto centre = [&](int j) { return start + (j + 0.5) * d; };

    // The selected category, faintly.
    const int selected = qBound(0, m_chart->m_selected, n - 1);
    painter.fillRect(horizontal ? QRectF(rect.left(), start + selected * d, rect.width(), d)
                                : QRectF(start + selected * d, rect.top(), d, rect.height()),
                     withAlpha(QColor(0xFF3B82F6), 0.04));

    QFont labelFont = DesktopThemeFonts::font(int(std::round(12 * scale)));
    const QFontMetrics metrics(labelFont);
    painter.setFont(labelFont);

    // Grid and ticks.
    const QList<Decimal> gridRatios = ratios(axis.negative);
    for (const Decimal &ratio : gridRatios) {
        const qreal at = position(ratio.toDouble());
        painter.setPen(QPen(QColor(gridColor), 1));
        if (horizontal) {
            dashed(painter, QPointF(at, rect.top()), QPointF(at, rect.bottom()));
        } else {
            dashed(painter, QPointF(rect.left(), at), QPointF(rect.right(), at));
        }
        const QString label = tickLabel(axis.maxAbs * ratio);
        painter.setPen(QColor(labelColor));
        if (horizontal) {
            painter.drawText(QRectF(at - 42, rect.bottom() + 12, 84, metrics.height()), Qt::AlignHCenter,
                             metrics.elidedText(label, Qt::ElideRight, 84));
        } else {
            const qreal width = rect.left() - 12;
            painter.drawText(QRectF(0, at - 7 * scale, width, metrics.height()), Qt::AlignRight,
                             metrics.elidedText(label, Qt::ElideRight, int(width)));
        }
    }

    // Zero line.
    painter.setPen(QPen(QColor(zeroColor), 1));
    if (horizontal) {
        painter.drawLine(QPointF(zero, rect.top()), QPointF(zero, rect.bottom()));
    } else {
        painter.drawLine(QPointF(rect.left(), zero), QPointF(rect.right(), zero));
    }

    // Category labels.
    painter.setPen(QColor(labelColor));
    for (int j = 0; j < n; ++j) {
        const QString name = data.categories.at(j).isEmpty() ? QStringLiteral("-") : data.categories.at(j);
        const qreal c = centre(j);
        if (horizontal) {
            const qreal width = rect.left() - 12;
            painter.drawText(QRectF(0, c - 7 * scale, width, metrics.height()), Qt::AlignRight,
                             metrics.elidedText(name, Qt::ElideRight, int(width)));
        } else {
            const qreal width = d - 8;
            painter.drawText(QRectF(c - d / 2 + 4, rect.bottom() + 12, width, metrics.height()),
                             Qt::AlignHCenter, metrics.elidedText(name, Qt::ElideRight, int(width)));
        }
    }

    // Bars and lines.
    const qreal thickness = qMin(0.7 * d / m, 24.0);
    for (int i = 0; i < m; ++i) {
        const DesktopChartSeries &series = data.series.at(i);
        const QColor color = series.color;
        QList<QPointF> segment;
        // Draws the run of points gathered so far and starts a new one. A single point between two
        // gaps makes no curve and shows only as its dot.
        const auto flush = [&] {
            if (segment.size() >= 2) {
                QPainterPath path(segment.first());
                for (qsizetype k = 1; k < segment.size(); ++k) {
                    const QPointF previous = segment.at(k - 1);
                    const QPointF next = segment.at(k);
                    const qreal mx = (previous.x() + next.x()) / 2;
                    // Both control points lie halfway across, each at the height of its own end.
                    // The curve is level at every point and doesn't swing above or below the two
                    // values it joins.
                    path.cubicTo(QPointF(mx, previous.y()), QPointF(mx, next.y()), next);
                }
                QPainterPath area = path;
                // The fill closes along the zero line and not the bottom of the plot, so the area
                // under a negative stretch hangs from zero.
                area.lineTo(segment.last().x(), zero);
                area.lineTo(segment.first().x(), zero);
                area.closeSubpath();
                QLinearGradient fill(0, rect.top(), 0, rect.bottom());
                fill.setColorAt(0, withAlpha(color, 0.18));
                fill.setColorAt(1, withAlpha(color, 0.02));
                painter.fillPath(area, fill);
                painter.setPen(QPen(color, 3));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(path);
            }
            segment.clear();
        };
        QList<QPointF> dots;
        for (int j = 0; j < n; ++j) {
            // A series with fewer values than categories reads as missing for the rest. A missing
            // value ends the current run, which breaks the line there; for bars the run is empty
            // and flush does nothing.
            const std::optional<Decimal> value = series.values.value(j);
            if (!value) {
                flush();
                continue;
            }
            // The division is done in decimal and only the ratio becomes a double, for the pixel
            // position. A value of 5000 against 20000 lands at 0.25.
            const qreal p = position(value->divide(axis.maxAbs, 12).toDouble());
            const qreal c = centre(j);
            if (data.form == DesktopChartForm::lines) {
                segment.append(QPointF(c, p));
                dots.append(QPointF(c, p));
                continue;
            }
            // The group is centred on the category. Two series of 24 start at 24 left of the
            // centre and at the centre itself, and the inset of 1 on each side leaves bars 22
            // wide.
            const qreal slot = c - m * thickness / 2 + i * thickness;
            const qreal low = qMin(zero, p);
            const qreal high = qMax(zero, p);
            // A value of zero has no length, and with very many series the inset uses up the whole
            // thickness; neither draws a bar.
            if (high - low <= 0 || thickness - 2 <= 0) {
                continue;
            }
            QRectF bar = horizontal ? QRectF(QPointF(low, slot + 1), QPointF(high, slot + thickness - 1))
                                    : QRectF(QPointF(slot + 1, low), QPointF(slot + thickness - 1, high));
            QLinearGradient fill = horizontal ? QLinearGradient(bar.topLeft(), bar.topRight())
                                              : QLinearGradient(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, color);
            fill.setColorAt(1, withAlpha(color, 0.65));
            QPainterPath shape;
            shape.addRoundedRect(bar, 6, 6);
            painter.fillPath(shape, fill);
        }
        // The last run has no missing value after it to end it.
        flush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The dots come after the curve so that they lie on top of it. For bars the list is empty.
        for (const QPointF &dot : std::as_const(dots)) {
            painter.drawEllipse(dot, 4, 4);
        }
    }
}
