/*
 * Draws a single calendar cell as a clickable button whose state comes from its owner. setLook
 * stores the flags and schedules a repaint, and paintEvent turns them, with the enabled state and
 * the mouse position, into layers. The order is range band, fill or hover, ring, then text, and
 * later layers cover earlier ones.
 */
#include "kit/time/desktop_calendar_cell.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>

DesktopCalendarCell::DesktopCalendarCell(Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_shape(shape)
{
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint on mouse enter and leave, which the underMouse() fill in paintEvent depends
    // on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFont(DesktopThemeFonts::font(14));
}

void DesktopCalendarCell::setLook(const Look &look)
{
    m_look = look;
    update();
}

QSize DesktopCalendarCell::sizeHint() const
{
    return m_shape == Shape::Circle ? QSize(40, 36) : QSize(68, 48);
}

void DesktopCalendarCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The circle keeps a 2 pixel gap on the tighter axis: a 44 by 40 cell gets a 36 pixel circle
    // centred in it.
    const qreal side = qMin(area.width(), area.height()) - 4;
    const QRectF circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    if (m_look.band) {
        QRectF band(area.left(), circle.top(), area.width(), circle.height());
        // An end cell is banded on one half, up to the circle's centre; with both flags set the
        // band has no width.
        if (m_look.bandStart) {
            band.setLeft(circle.center().x());
        }
        if (m_look.bandEnd) {
            band.setRight(circle.center().x());
        }
        painter.fillRect(band, DesktopPalette::accentContainer);
    }
    const QRectF box = area.adjusted(6, 6, -6, -6);
    if (m_look.filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::accent);
        m_shape == Shape::Circle ? painter.drawEllipse(circle) : painter.drawRoundedRect(box, 6, 6);
    } else if (isEnabled() && underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesktopPalette::disabledFill);
        m_shape == Shape::Circle ? painter.drawEllipse(circle) : painter.drawRoundedRect(box, 6, 6);
    }
    if (m_look.ring) {
        painter.setPen(QPen(DesktopPalette::accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        m_shape == Shape::Circle ? painter.drawEllipse(circle.adjusted(1, 1, -1, -1))
                                 : painter.drawRoundedRect(box, 6, 6);
    }
    QColor color = DesktopPalette::regularText;
    // Filled is tested first, so a chosen value outside the allowed range keeps white text on the
    // accent fill although its cell is disabled.
    if (m_look.filled) {
        color = DesktopPalette::white;
    } else if (!isEnabled()) {
        color = DesktopPalette::disabledBorder;
    } else if (m_look.muted) {
        color = DesktopPalette::placeholder;
    } else if (m_look.accent) {
        color = DesktopPalette::accent;
    }
    QFont textFont = font();
    textFont.setWeight(m_look.bold ? QFont::Bold : QFont::Normal);
    painter.setFont(textFont);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, text());
}
