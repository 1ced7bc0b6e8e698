#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

// The outline of every pop-up menu: a rounded rectangle with a thin side that paints the kit's soft
// two-layer shadow around itself (the menus themselves are flat).
class DesktopMenuBorder final
{
public:
    DesktopMenuBorder(qreal sideWidth = 1, QColor sideColor = QColor(0xE4, 0xE7, 0xED), qreal radius = 10);

    qreal sideWidth() const { return m_sideWidth; }
    const QColor &sideColor() const { return m_sideColor; }
    qreal radius() const { return m_radius; }

    // A new side, the radius kept.
    DesktopMenuBorder copyWith(qreal sideWidth, const QColor &sideColor) const;
    DesktopMenuBorder scale(qreal factor) const;
    // Interpolation at t; a missing end stands for nothing (the border scaled towards zero).
    static DesktopMenuBorder lerp(const DesktopMenuBorder *from, const DesktopMenuBorder *to, qreal t);

    void paint(QPainter &painter, const QRectF &rect) const;

private:
    qreal m_sideWidth;
    QColor m_sideColor;
    qreal m_radius;
};
