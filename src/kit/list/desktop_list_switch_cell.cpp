/*
 * Builds a table cell that paints a switch and toggles it on a click. Painting and hit testing
 * both take their position from rect(), so the two stay aligned.
 */
#include "kit/list/desktop_list_switch_cell.h"

#include "kit/style/desktop_palette.h"

#include <QtGui/QPainter>

#include <utility>

namespace {

// How far beside the switch a click still toggles it.
constexpr int clickSlop = 4;

void paintSwitch(QPainter &painter, const QRect &rect, bool on, bool reacts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(reacts ? 1.0 : 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? DesktopPalette::accent : DesktopPalette::border);
    painter.drawRoundedRect(QRectF(rect), 10, 10);
    painter.setBrush(Qt::white);
    // The knob is 16 wide in a track of 40: it starts at 2 when off and at 22 when on, leaving a
    // gap of 2 at either end.
    painter.drawEllipse(QRectF(rect.left() + 2 + (on ? 20 : 0), rect.top() + 2, 16, 16));
    painter.restore();
}

} // namespace

QRect DesktopListSwitchCell::rect(const QRect &content)
{
    return QRect(content.center().x() - 20, content.center().y() - 10, 40, 20);
}

DesktopTableCell DesktopListSwitchCell::cell(bool on, bool reacts, std::function<void()> toggle,
                                             const QString &toolTip)
{
    return DesktopTableCell::custom(
        [on, reacts](QPainter &painter, const QRect &content) {
            paintSwitch(painter, rect(content), on, reacts);
        },
        [reacts, toggle = std::move(toggle)](const QPoint &point, const QSize &size) {
            // The point is relative to the cell, hence the origin at 0,0. In a 100 by 40 cell the
            // switch spans x 29 to 68, and clicks from 25 to 72 count.
            if (!reacts || !rect(QRect(QPoint(0, 0), size))
                                .adjusted(-clickSlop, -clickSlop, clickSlop, clickSlop)
                                .contains(point)) {
                return false;
            }
            if (toggle) {
                toggle();
            }
            return true;
        },
        toolTip);
}
