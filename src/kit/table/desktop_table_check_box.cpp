/*
 * Draws a three-state checkbox both as a focusable button widget and through static painting that
 * needs no widget. The widget paints itself with the same static routine, so both look alike. Its
 * state is kept apart from the button's own checked flag: a click is only reported, and the box
 * changes when the owner sets a new state.
 */
#include "kit/table/desktop_table_check_box.h"

#include "kit/style/desktop_palette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

DesktopTableCheckBox::DesktopTableCheckBox(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("desktop-table-check-box"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

// Emits no signal, so the owner can call it from its own click handler without starting a loop.
void DesktopTableCheckBox::setCheckState(Qt::CheckState state)
{
    if (m_state == state) {
        return;
    }
    m_state = state;
    update();
}

QRect DesktopTableCheckBox::boxIn(const QRect &area)
{
    return QRect(area.x() + (area.width() - boxSize) / 2, area.y() + (area.height() - boxSize) / 2, boxSize,
                 boxSize);
}

void DesktopTableCheckBox::paintBox(QPainter &painter, const QRect &area, Qt::CheckState state, bool enabled,
                                    bool hovered)
{
    // Half a pixel in on each side puts the 1-pixel pen on whole pixels: a box at 2, 16 wide, is
    // stroked along 2.5 and 17.5 and covers pixels 2 to 17.
    const QRectF box = QRectF(boxIn(area)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = state != Qt::Unchecked;
    QColor fill = DesktopPalette::white;
    QColor border = hovered && enabled ? DesktopPalette::accent : DesktopPalette::border;
    QColor mark = DesktopPalette::white;
    // Disabled is tested before marked, so a disabled box loses the accent fill but still shows
    // its tick or dash.
    if (!enabled) {
        fill = DesktopPalette::disabledFill;
        border = DesktopPalette::disabledBorder;
        mark = DesktopPalette::disabledText;
    } else if (marked) {
        fill = DesktopPalette::accent;
        border = DesktopPalette::accent;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 2, 2);
    if (state == Qt::Checked) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.33);
        painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else if (state == Qt::PartiallyChecked) {
        painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(box.left() + 4, box.center().y()),
                         QPointF(box.right() - 4, box.center().y()));
    }
    painter.restore();
}

QSize DesktopTableCheckBox::sizeHint() const
{
    return QSize(boxSize + 4, boxSize + 4);
}

void DesktopTableCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, rect(), m_state, isEnabled(), underMouse());
    if (hasFocus()) {
        painter.setPen(QPen(DesktopPalette::accent, 1));
        painter.setBrush(Qt::NoBrush);
        // In a widget of the hinted 20 by 20 the box starts at 2, and this frame runs from pixel 0
        // to 19, just inside the edge.
        painter.drawRect(boxIn(rect()).adjusted(-2, -2, 1, 1));
    }
}

bool DesktopTableCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

// QAbstractButton calls this on a click before it emits clicked(), so a handler still reads the
// old state from checkState().
void DesktopTableCheckBox::nextCheckState()
{
    // The owner decides the next state and hands it back.
}
