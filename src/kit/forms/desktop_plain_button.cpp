/*
 * Draws a compact outlined button in the colours of its tone, with an optional icon before the
 * label, and runs one stored action when clicked. It starts disabled, and setOnPressed() enables
 * or disables it according to whether an action is given. Painting looks the colours up from the
 * tone and the enabled state each time, so a change of tone needs only a repaint.
 */
#include "kit/forms/desktop_plain_button.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>

namespace {
constexpr int plainPadding = 15;
constexpr int plainIconSize = 14;
constexpr int plainIconGap = 4;
} // namespace

DesktopPlainButton::DesktopPlainButton(const QString &label, DesktopPlainButtonTone tone, QWidget *parent)
    : QAbstractButton(parent)
    , m_tone(tone)
{
    setText(label);
    setAccessibleName(label);
    setFont(DesktopThemeFonts::font(14));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The action is read at click time, so this one connection serves whatever setOnPressed()
    // stores later.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && isEnabled()) {
            m_action();
        }
    });
    setEnabled(false);
}

void DesktopPlainButton::setOnPressed(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
    update();
}

void DesktopPlainButton::setIconName(const QString &name)
{
    m_iconName = name;
    // An icon adds 18 pixels to the content, which can change the size hint, so the layout has to
    // ask for it again.
    updateGeometry();
    update();
}

void DesktopPlainButton::setTone(DesktopPlainButtonTone tone)
{
    m_tone = tone;
    update();
}

QColor DesktopPlainButton::currentForeground() const
{
    const DesktopPlainButtonColors colors = desktopPlainButtonColors(m_tone);
    return isEnabled() ? colors.foreground : colors.disabledForeground;
}

QColor DesktopPlainButton::currentBorder() const
{
    const DesktopPlainButtonColors colors = desktopPlainButtonColors(m_tone);
    return isEnabled() ? colors.border : colors.disabledBorder;
}

QColor DesktopPlainButton::currentFill() const
{
    return desktopPlainButtonColors(m_tone).fill;
}

QSize DesktopPlainButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int content = metrics.horizontalAdvance(text());
    if (!m_iconName.isEmpty()) {
        content += plainIconSize + plainIconGap;
    }
    // A 60-pixel label gives 60 + 30 = 90, or 108 with an icon; a 30-pixel label is held at the
    // minimum of 80.
    return QSize(qMax(80, content + plainPadding * 2), 32);
}

QSize DesktopPlainButton::minimumSizeHint() const
{
    return sizeHint();
}

void DesktopPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = currentFill();
    if (isEnabled() && (underMouse() || hasFocus())) {
        fill = fill.darker(104);
    }
    painter.setPen(QPen(currentBorder(), 1));
    painter.setBrush(fill);
    // The inset of half a pixel keeps the one-pixel outline sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int iconWidth = m_iconName.isEmpty() ? 0 : plainIconSize + plainIconGap;
    // Icon, gap and label are centred as one block: at a width of 108 with an icon and a 60-pixel
    // label, the icon starts at 15 and the label at 33.
    qreal x = (width() - textWidth - iconWidth) / 2.0;
    const QColor foreground = currentForeground();
    if (!m_iconName.isEmpty()) {
        DesktopIconEngine::paintIcon(
            &painter, QRectF(x, (height() - plainIconSize) / 2.0, plainIconSize, plainIconSize), m_iconName,
            foreground);
        x += iconWidth;
    }
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
