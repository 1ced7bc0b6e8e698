/*
 * Describes a menu outline as a small value of side width, colour and radius, and paints it
 * together with its shadow. copyWith, scale and lerp return new borders and leave their sources
 * unchanged, so a border can be shared freely between menus and animation steps.
 */
#include "kit/style/desktop_menu_border.h"

#include "kit/style/desktop_shadow.h"

#include <QtGui/QPainter>

namespace {

// Mixes each channel, alpha included: from 0.2 to 0.6 at t = 0.25 gives 0.3. t is not clamped.
QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

DesktopMenuBorder::DesktopMenuBorder(qreal sideWidth, QColor sideColor, qreal radius)
    : m_sideWidth(sideWidth)
    , m_sideColor(sideColor)
    , m_radius(radius)
{}

DesktopMenuBorder DesktopMenuBorder::copyWith(qreal sideWidth, const QColor &sideColor) const
{
    return DesktopMenuBorder(sideWidth, sideColor, m_radius);
}

DesktopMenuBorder DesktopMenuBorder::scale(qreal factor) const
{
    return DesktopMenuBorder(m_sideWidth * factor, m_sideColor, m_radius * factor);
}

DesktopMenuBorder DesktopMenuBorder::lerp(const DesktopMenuBorder *from, const DesktopMenuBorder *to, qreal t)
{
    if (from && to) {
        return DesktopMenuBorder(from->m_sideWidth + (to->m_sideWidth - from->m_sideWidth) * t,
                                 lerpColor(from->m_sideColor, to->m_sideColor, t),
                                 from->m_radius + (to->m_radius - from->m_radius) * t);
    }
    if (to) {
        return to->scale(t);
    }
    // With only a start, the border shrinks as t grows: width 1 and radius 10 at t = 0.25 become
    // 0.75 and 7.5. The colour stays, since scale does not touch it.
    if (from) {
        return from->scale(1 - t);
    }
    return DesktopMenuBorder(0, Qt::transparent, 0);
}

void DesktopMenuBorder::paint(QPainter &painter, const QRectF &rect) const
{
    // Drawn first, so the side lies on top of the shadow.
    paintDesktopShadow(painter, rect, m_radius, desktopPanelShadow());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_sideWidth > 0) {
        painter.setPen(QPen(m_sideColor, m_sideWidth));
    } else {
        // A QPen of width 0 would still draw a one-pixel line, so no side needs no pen at all.
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving in by half its width keeps the whole side inside
    // rect.
    const qreal inset = m_sideWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    painter.restore();
}
