#pragma once

#include "core/decimal.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QScrollArea;

// The three forms a chart takes.
enum class DesktopChartForm
{
    verticalBars,
    horizontalBars,
    lines,
};

// One series: its legend label, its colour and one value per category; a missing value is skipped
// (a line breaks there).
struct DesktopChartSeries
{
    QString label;
    QColor color;
    QList<std::optional<Decimal>> values;
};

// What a chart shows. Values are exact decimals: the scale and the tick labels are computed without
// binary rounding.
struct DesktopChartData
{
    // Object-name stem: "<name>-canvas", "<name>-row-<i>", "<name>-inspection".
    QString name = QStringLiteral("desktop-chart");
    QStringList categories;
    QList<DesktopChartSeries> series;
    // One plain text per category: the tooltip, accessible name and inspection panel of its hit area.
    QStringList descriptions;
    DesktopChartForm form = DesktopChartForm::verticalBars;
    QString emptyText;
    // A new revision (new data, not just a new form) selects the first category and closes the panel.
    quint64 revision = 0;
};

// The kit's chart: grouped vertical bars, grouped horizontal bars or one smoothed line per series, on a
// value axis from zero (symmetric around zero once a value is negative) with five dashed grid lines and
// their ticks ("2.5w" from ten thousand up, negative ticks in full). The canvas grows with the
// categories and scrolls (horizontally, or vertically for horizontal bars). Each category has a
// focusable hit area: hovering selects it, a click or the keyboard focus also opens the inspection
// panel under the chart. Painted with QPainter.
class DesktopChart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopChart)

public:
    // The first five colours, repeated from the sixth series on.
    static const QList<QColor> &seriesColors();

    explicit DesktopChart(QWidget *parent = nullptr);
    ~DesktopChart() override;

    void setData(DesktopChartData data);
    const DesktopChartData &data() const { return m_data; }

    int selectedIndex() const { return m_selected; }
    bool isInspecting() const { return m_inspecting; }
    void select(int index, bool inspect);
    QWidget *canvas() const;
    QList<QWidget *> hitAreas() const;
    QScrollArea *scrollArea() const { return m_scroll; }

    // The band of one category: 110, or for horizontal bars max(13 × series + 20, 76).
    static int band(DesktopChartForm form, int seriesCount);
    // max(360 × text scale, 480).
    static int chartHeight(qreal textScale);
    // The canvas for the width the chart is given.
    static QSize canvasSize(DesktopChartForm form, int categories, int seriesCount, int availableWidth,
                            qreal textScale);
    // The plot rectangle inside a canvas.
    static QRectF plotRect(DesktopChartForm form, const QSize &canvas, qreal textScale);
    // The value of grid line k (0 to 4) for the largest magnitude, and its label.
    static QList<QString> tickLabels(const Decimal &maxAbs, bool negative);
    static QString tickLabel(const Decimal &tick);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    class HitArea;
    class Legend;
    class Inspection;

    void rebuild();
    void relayout();
    void refreshInspection();

    DesktopChartData m_data;
    int m_selected = 0;
    bool m_inspecting = false;
    QWidget *m_empty;
    QWidget *m_chartArea;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    Legend *m_legend;
    Inspection *m_inspection;
    QList<HitArea *> m_hitAreas;
};
