/*
 * Implements a text button and an icon button that paint themselves and run a stored action when
 * clicked. Callers don't set the enabled state directly: it is derived from the action, the active
 * flag and, for the text button, the busy flag, and recomputed whenever one of them changes.
 * Painting then reads that state together with hover, press and focus. Setters that affect the
 * size also tell the layout, while those that affect only the look just repaint.
 */
#include "kit/forms/desktop_button.h"

#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace {
// Used by both sizeHint and paintEvent, which must agree or the content no longer fits the width
// asked for.
constexpr int buttonIconGap = 4;
constexpr int ringSize = 16;
} // namespace

// No action is set yet, so the button starts disabled until setOnPressed supplies one.
DesktopButton::DesktopButton(const QString &text, Variant variant, QWidget *parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_tone(DesktopPalette::accent)
{
    setText(text);
    setAccessibleName(text);
    setFont(DesktopThemeFonts::font(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && isEnabled()) {
            m_action();
        }
    });
    refreshEnabled();
}

void DesktopButton::setOnPressed(std::function<void()> action)
{
    m_action = std::move(action);
    refreshEnabled();
}

void DesktopButton::setActive(bool active)
{
    m_active = active;
    refreshEnabled();
}

// A repeated call with the same state returns early, so a running ring does not jump back to its
// start. The animation is created on first use, then kept and restarted.
void DesktopButton::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    if (busy && !m_ringAnimation) {
        m_ringAnimation = new QVariantAnimation(this);
        m_ringAnimation->setStartValue(0.0);
        m_ringAnimation->setEndValue(1.0);
        m_ringAnimation->setDuration(1000);
        // A loop count of -1 repeats without end, so only setBusy(false) stops the ring.
        m_ringAnimation->setLoopCount(-1);
        connect(m_ringAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_ringValue = value.toReal();
            update();
        });
    }
    if (m_ringAnimation) {
        busy ? m_ringAnimation->start() : m_ringAnimation->stop();
    }
    // Being busy disables the button, so a second click cannot start the action again; afterwards
    // the active flag and the action decide once more.
    refreshEnabled();
    update();
}

void DesktopButton::setToneColor(const QColor &color)
{
    m_tone = color;
    update();
}

void DesktopButton::setIconName(const QString &name, int size)
{
    m_iconName = name;
    m_iconSize = size;
    updateGeometry();
    update();
}

void DesktopButton::setMinimumButtonSize(const QSize &size)
{
    m_minimumSize = size;
    updateGeometry();
}

void DesktopButton::setHorizontalPadding(int padding)
{
    m_padding = padding;
    updateGeometry();
}

void DesktopButton::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

// An outside setEnabled call lasts only until the next refresh; use setActive to switch the button
// off.
void DesktopButton::refreshEnabled()
{
    setEnabled(m_active && m_action && !m_busy);
}

// The minimum size is a floor, not an addition. Text 56 wide with a 16 icon needs 56 + 16 + 4 =
// 76; a padding of 16 makes it 108, and a minimum width of 120 would raise that to 120. The busy
// state plays no part, so the button keeps its size while the ring shows.
QSize DesktopButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int content = metrics.horizontalAdvance(text());
    if (!m_iconName.isEmpty()) {
        content += m_iconSize + (text().isEmpty() ? 0 : buttonIconGap);
    }
    const int width = qMax(m_minimumSize.width(), content + m_padding * 2);
    const int height = qMax(m_minimumSize.height(), metrics.height() + 8);
    return QSize(width, height);
}

// Equal to the size hint, so a layout does not squeeze the button below its content.
QSize DesktopButton::minimumSizeHint() const
{
    return sizeHint();
}

void DesktopButton::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton handles Space but not Enter, so a plain Return or keypad Enter is turned
    // into a click here. The event ends here and does not also reach a parent; combinations with
    // modifiers go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (isEnabled()) {
            click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DesktopButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool hovered = enabled && underMouse();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor foreground;
    switch (m_variant) {
    case Variant::Filled: {
        QColor fill = m_tone;
        // Busy is tested before disabled because a busy button is also disabled; it keeps its tone
        // at 70% opacity instead of turning grey.
        if (m_busy) {
            fill = m_tone;
            fill.setAlphaF(0.7f);
        } else if (!enabled) {
            fill = DesktopPalette::disabledFill;
        } else if (hovered || isDown()) {
            fill = isDown() ? m_tone.darker(110) : m_tone.lighter(112);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, m_radius, m_radius);
        foreground = enabled || m_busy ? QColor(Qt::white) : DesktopPalette::disabledText;
        break;
    }
    case Variant::Outlined: {
        QColor borderColor = DesktopPalette::border;
        QColor fill = DesktopPalette::white;
        foreground = DesktopPalette::regularText;
        if (!enabled) {
            foreground = DesktopPalette::disabledText;
            borderColor = DesktopPalette::disabledBorder;
        } else if (hovered || hasFocus()) {
            foreground = DesktopPalette::accent;
            borderColor = desktopArgb(0xFFC6E2FF);
            fill = desktopArgb(0xFFECF5FF);
        }
        painter.setPen(QPen(borderColor, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, m_radius, m_radius);
        break;
    }
    case Variant::Text:
        foreground = enabled ? (hovered ? m_tone.lighter(115) : m_tone) : DesktopPalette::disabledText;
        break;
    }
    if (hasFocus() && m_variant == Variant::Filled) {
        QPen focusPen(m_tone.lighter(140), 2);
        painter.setPen(focusPen);
        painter.setBrush(Qt::NoBrush);
        // The ring sits one pixel further in, and its radius shrinks by the same amount so that
        // its corners run parallel to the button's.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);
    }
    // The ring takes the place of icon and text. In an 80 by 32 button it starts at x 32 and y 8.
    if (m_busy) {
        const QRectF ring((width() - ringSize) / 2.0, (height() - ringSize) / 2.0, ringSize, ringSize);
        DesktopProgressRing::paintRing(
            painter, ring, m_ringValue,
            m_variant == Variant::Filled ? QColor(Qt::white) : DesktopPalette::accent, 2);
        return;
    }
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int iconWidth = m_iconName.isEmpty() ? 0 : m_iconSize + (text().isEmpty() ? 0 : buttonIconGap);
    // Icon, gap and text are centred as one group: at width 100, with text 56 and icon plus gap
    // 20, the icon starts at 12 and the text at 32, leaving 12 on the right.
    qreal x = (width() - textWidth - iconWidth) / 2.0;
    if (!m_iconName.isEmpty()) {
        DesktopIconEngine::paintIcon(&painter,
                                     QRectF(x, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize),
                                     m_iconName, foreground);
        x += iconWidth;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// With no text on the button, the tooltip also serves as its accessible name; setToolTipText keeps
// the two in step.
DesktopIconButton::DesktopIconButton(const QString &iconName, const QString &toolTip, int boxSize,
                                     int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_toolTipText(toolTip)
    , m_boxSize(boxSize)
    , m_iconSize(iconSize)
    , m_color(DesktopPalette::secondaryText)
{
    setDesktopPlainToolTip(this, toolTip);
    setAccessibleName(toolTip);
    setFixedSize(boxSize, boxSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && isEnabled()) {
            m_action();
        }
    });
    refreshEnabled();
}

void DesktopIconButton::setToolTipText(const QString &toolTip)
{
    m_toolTipText = toolTip;
    setDesktopPlainToolTip(this, toolTip);
    setAccessibleName(toolTip);
}

void DesktopIconButton::setOnPressed(std::function<void()> action)
{
    m_action = std::move(action);
    refreshEnabled();
}

void DesktopIconButton::setActive(bool active)
{
    m_active = active;
    refreshEnabled();
}

void DesktopIconButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DesktopIconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

// The size is fixed in both directions, so the layout cannot stretch the button and its box stays
// square.
void DesktopIconButton::setBoxSize(int size)
{
    m_boxSize = size;
    setFixedSize(size, size);
    update();
}

void DesktopIconButton::refreshEnabled()
{
    setEnabled(m_active && m_action);
}

QSize DesktopIconButton::sizeHint() const
{
    return QSize(m_boxSize, m_boxSize);
}

void DesktopIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || hasFocus())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::disabledFill);
        // Keeps the hover circle 12 wider than the icon, limited by the box: a 16 icon in a 40 box
        // gives an inset of 6 and a circle of 28, while a 28 box gives 0 and fills the box. The
        // lower bound stops a smaller box from pushing the circle past the edge.
        const qreal inset = qMax(0.0, (m_boxSize - m_iconSize - 12) / 2.0);
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
    const QRectF iconBox((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize);
    DesktopIconEngine::paintIcon(&painter, iconBox, m_iconName,
                                 isEnabled() ? m_color : DesktopPalette::disabledText);
}
