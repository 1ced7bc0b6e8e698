#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QVariantAnimation;

// The arc of the spinner at one animation value, in degrees clockwise from the positive x axis.
struct DesktopSpinnerArc
{
    qreal startDegrees = 0;
    qreal sweepDegrees = 0;
    qreal strokeWidth = 0;
    qreal diameter = 0;
};

// The painted spinner of the loading surfaces: one arc that grows and shrinks four times and turns
// three times every six seconds.
class DesktopLoadingSpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLoadingSpinner)

public:
    explicit DesktopLoadingSpinner(const QString &label, bool showLabel = false, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    qreal value() const { return m_value; }

    static DesktopSpinnerArc arcAt(qreal value, qreal boxWidth);
    static void paintArc(QPainter &painter, const QRectF &box, qreal value, const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_showLabel;
    qreal m_value = 0;
    QVariantAnimation *m_animation;
};

// The small white ring that replaces a button's label while it is busy.
class DesktopProgressRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProgressRing)

public:
    explicit DesktopProgressRing(const QColor &color = Qt::white, int size = 16, qreal stroke = 2,
                                 QWidget *parent = nullptr);

    // Paints the ring at a rotation value in [0, 1); buttons that paint themselves use this too.
    static void paintRing(QPainter &painter, const QRectF &box, qreal value, const QColor &color,
                          qreal stroke);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_stroke;
    qreal m_value = 0;
};
