/*
 * Draws an on/off switch with a 40 by 20 track and reports clicks without changing itself. A click
 * hands the opposite of m_value to the owner's action, and the switch moves only when the owner
 * answers with setValue. m_value holds the state at once, while m_position runs from 0 to 1 behind
 * it during the animation and places the knob and blends the track colour.
 */
#include "kit/forms/desktop_switch.h"

#include "kit/style/desktop_palette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

DesktopSwitch::DesktopSwitch(const QString &label, bool value, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_position(value ? 1 : 0)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("desktop-switch"));
    setAccessibleName(label);
    // Checkable so assistive tools read it as a check box with its state; the value stays the owner's.
    setCheckable(true);
    setChecked(value);
    setFixedSize(40, 20);
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(150);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &position) {
        m_position = position.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && isEnabled()) {
            m_action(!m_value);
        }
    });
    // With no action there is nothing to report to, so the switch starts disabled until
    // setOnChanged brings one.
    setEnabled(false);
}

void DesktopSwitch::setValue(bool value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    setChecked(value);
    update();
    // A slide still running would overwrite the position set below, so it stops first.
    m_animation->stop();
    // Only a switch on screen slides; one not shown yet (a page filled before it appears) stands at
    // its value at once.
    if (!isVisible()) {
        m_position = value ? 1.0 : 0.0;
        return;
    }
    // Starting from the current position lets a switch flipped back mid-slide, say at 0.4, return
    // from there without a jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(value ? 1.0 : 0.0);
    m_animation->start();
}

void DesktopSwitch::setOnChanged(std::function<void(bool)> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

namespace {

constexpr int switchWordGap = 8;

int switchWordWidth(const QFontMetrics &metrics, const QString &word)
{
    // The gap counts only with a word: a word 24 wide takes 32, an empty one 0.
    return word.isEmpty() ? 0 : metrics.horizontalAdvance(word) + switchWordGap;
}

} // namespace

void DesktopSwitch::setWords(const QString &off, const QString &on)
{
    m_offWord = off;
    m_onWord = on;
    // sizeHint reads the stored words, so they are set before it; the result replaces the fixed 40
    // by 20.
    const QSize size = sizeHint();
    setFixedSize(size);
    updateGeometry();
    update();
}

qreal DesktopSwitch::trackLeft() const
{
    return switchWordWidth(fontMetrics(), m_offWord);
}

QSize DesktopSwitch::sizeHint() const
{
    if (!hasWords()) {
        return QSize(40, 20);
    }
    const QFontMetrics metrics = fontMetrics();
    return QSize(switchWordWidth(metrics, m_offWord) + 40 + switchWordWidth(metrics, m_onWord),
                 qMax(20, metrics.height()));
}

void DesktopSwitch::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // click() takes the same path as the mouse, so Enter also reports through the action.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DesktopSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.6);
    }
    const QColor off = DesktopPalette::border;
    const QColor on = DesktopPalette::accent;
    const qreal t = m_position;
    const qreal left = trackLeft();
    const qreal top = (height() - 20) / 2.0;
    if (hasWords()) {
        painter.setFont(font());
        painter.setPen(m_value ? DesktopPalette::secondaryText : DesktopPalette::accent);
        painter.drawText(QRectF(0, 0, left - switchWordGap, height()), Qt::AlignVCenter | Qt::AlignRight,
                         m_offWord);
        painter.setPen(m_value ? DesktopPalette::accent : DesktopPalette::secondaryText);
        painter.drawText(QRectF(left + 40 + switchWordGap, 0, width() - left - 40 - switchWordGap, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_onWord);
    }
    // The words above use widget coordinates; from here the origin is the track's corner.
    painter.translate(left, top);
    const QColor track(int(off.red() + (on.red() - off.red()) * t),
                       int(off.green() + (on.green() - off.green()) * t),
                       int(off.blue() + (on.blue() - off.blue()) * t));
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(0, 0, 40, 20), 10, 10);
    painter.setBrush(Qt::white);
    // The knob's left edge runs from 2 to 22; with its width of 16 it ends at 38, leaving 2 free
    // on both sides.
    painter.drawEllipse(QRectF(2 + t * 20, 2, 16, 16));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(DesktopPalette::accent.lighter(140), 1));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 39, 19), 9.5, 9.5);
    }
}
