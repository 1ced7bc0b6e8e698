/*
 * Draws two animated busy indicators, an arc of changing length and a ring of fixed length. Each
 * widget owns an endless animation from 0 to 1 whose signal stores the value and asks for a
 * repaint. The paint events hand that value to static functions that draw from their arguments
 * alone, so other widgets can paint the same picture.
 */
#include "kit/feedback/desktop_loading_spinner.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int spinnerBox = 42;
constexpr int spinnerPeriodMs = 6000;
constexpr int ringPeriodMs = 1000;

qreal easeInOut(qreal t)
{
    // Built once on the first call, since every repaint of the arc needs it. The curve starts and
    // ends slowly and is symmetric: 0 gives 0, 1 gives 1 and the middle stays in the middle.
    static const QEasingCurve curve = [] {
        QEasingCurve easing(QEasingCurve::BezierSpline);
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return easing;
    }();
    return curve.valueForProgress(t);
}

QVariantAnimation *repeatingAnimation(QObject *owner, int periodMs)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(periodMs);
    // A loop count of -1 repeats until the animation is stopped or deleted with its owner.
    animation->setLoopCount(-1);
    animation->start();
    return animation;
}

} // namespace

DesktopLoadingSpinner::DesktopLoadingSpinner(const QString &label, bool showLabel, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_showLabel(showLabel)
    , m_animation(repeatingAnimation(this, spinnerPeriodMs))
{
    setObjectName(QStringLiteral("desktop-loading-spinner"));
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(14));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        update();
    });
}

void DesktopLoadingSpinner::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    // A shown label takes part in the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

DesktopSpinnerArc DesktopLoadingSpinner::arcAt(qreal value, qreal boxWidth)
{
    constexpr qreal turn = 360.0;
    // One run of the value holds four phases. In each, t climbs from 0 to 1 and falls back, so the
    // sweep grows from 0.03 to 0.71 of a turn, 10.8 to 255.6 degrees, and shrinks again.
    const qreal phase = 4 * value - std::floor(4 * value);
    const qreal t = phase < 0.5 ? 2 * phase : 2 * (1 - phase);
    const qreal eased = easeInOut(t);
    // Holds the start back while the arc changes length. Both branches give -0.1 turn at phase
    // 0.5, so the start does not jump when the arc begins to shrink.
    const qreal extra = phase < 0.5 ? -0.2 * phase * turn : -(0.1 + 0.4 * (phase - 0.5)) * turn;
    DesktopSpinnerArc arc;
    // The -90 moves the start from three o'clock to twelve. At value 0.125 the phase is 0.5 and
    // the start is 135 - 36 - 90 = 9 degrees.
    arc.startDegrees = value * 3 * turn + extra - 90;
    arc.sweepDegrees = (0.03 + 0.68 * eased) * turn;
    arc.strokeWidth = 2 * boxWidth / 50;
    // A box of 42 gives a circle of 33.6 with a stroke of 1.68, so the outer half of the stroke
    // stays inside the box.
    arc.diameter = 0.8 * boxWidth;
    return arc;
}

void DesktopLoadingSpinner::paintArc(QPainter &painter, const QRectF &box, qreal value, const QColor &color)
{
    const DesktopSpinnerArc arc = arcAt(value, box.width());
    const QRectF circle(box.center().x() - arc.diameter / 2, box.center().y() - arc.diameter / 2,
                        arc.diameter, arc.diameter);
    QPen pen(color, arc.strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles counter-clockwise in 1/16 degree; the arc runs clockwise on screen.
    painter.drawArc(circle, int(std::lround(-arc.startDegrees * 16)),
                    int(std::lround(-arc.sweepDegrees * 16)));
    painter.restore();
}

QSize DesktopLoadingSpinner::sizeHint() const
{
    if (!m_showLabel) {
        return QSize(spinnerBox, spinnerBox);
    }
    const QFontMetrics metrics(font());
    return QSize(qMax(spinnerBox, metrics.horizontalAdvance(m_label)), spinnerBox + 3 + metrics.height());
}

void DesktopLoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without a label the box is centred both ways; with one it sits at the top and leaves the
    // space below to the text.
    const QRectF box((width() - spinnerBox) / 2.0, m_showLabel ? 0.0 : (height() - spinnerBox) / 2.0,
                     spinnerBox, spinnerBox);
    paintArc(painter, box, m_value, DesktopPalette::accent);
    if (m_showLabel) {
        painter.setPen(DesktopPalette::accent);
        painter.drawText(QRectF(0, spinnerBox + 3, width(), height() - spinnerBox - 3),
                         Qt::AlignHCenter | Qt::AlignTop, m_label);
    }
}

DesktopProgressRing::DesktopProgressRing(const QColor &color, int size, qreal stroke, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_stroke(stroke)
{
    setObjectName(QStringLiteral("desktop-progress-ring"));
    setFixedSize(size, size);
    // Clicks reach the widget under the ring, such as the button it is laid over.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QVariantAnimation *animation = repeatingAnimation(this, ringPeriodMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        update();
    });
}

void DesktopProgressRing::paintRing(QPainter &painter, const QRectF &box, qreal value, const QColor &color,
                                    qreal stroke)
{
    // A pen paints half its width on each side of the path, so the path moves in by half a stroke:
    // a box of 16 with a stroke of 2 gives a circle of 14.
    const QRectF circle = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Negative angles run clockwise: value 0.25 starts at -1440 sixteenths, which is six o'clock,
    // and the arc covers 270 degrees from there.
    painter.drawArc(circle, int(std::lround(-value * 360 * 16)), -270 * 16);
    painter.restore();
}

void DesktopProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRing(painter, rect(), m_value, m_color, m_stroke);
}
