/*
 * Builds a custom cell from a paint function and a click function that share no stored geometry.
 * Both work out the link rectangles anew with the same helper and font, so the clickable areas
 * follow what is drawn at whatever size the cell has.
 */
#include "kit/table/desktop_table_text_actions.h"

#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

// Must stay above 8: the click test widens each link by 4 pixels on both sides, and neighbouring
// areas would otherwise overlap.
constexpr int textActionGap = 16;

QList<QRect> textActionRects(const QList<DesktopTableTextAction> &actions, const QSize &content,
                             const QFont &font)
{
    const QFontMetrics metrics(font);
    int total = 0;
    for (const DesktopTableTextAction &action : actions) {
        total += metrics.horizontalAdvance(action.label);
    }
    total += textActionGap * int(std::max<qsizetype>(0, actions.size() - 1));
    // Links 40 and 60 wide in a cell of 200 take 116 with the gap, so they start at 42 and 98.
    // Links wider than the cell start at 0 and run past its right edge.
    int x = std::max(0, (content.width() - total) / 2);
    QList<QRect> rects;
    for (const DesktopTableTextAction &action : actions) {
        const int width = metrics.horizontalAdvance(action.label);
        rects.append(QRect(x, 0, width, content.height()));
        x += width + textActionGap;
    }
    return rects;
}

} // namespace

DesktopTableCell desktopTableTextActionCell(const QList<DesktopTableTextAction> &actions)
{
    const QFont font = DesktopThemeFonts::font(14);
    // Actions and font are captured by value because the cell can outlive this call and the
    // caller's list.
    const DesktopTableCell::Painter paint = [actions, font](QPainter &painter, const QRect &content) {
        const QList<QRect> rects = textActionRects(actions, content.size(), font);
        painter.save();
        painter.setFont(font);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            painter.setPen(actions[i].onPressed ? actions[i].color : DesktopPalette::disabledText);
            painter.drawText(rects[i].translated(content.topLeft()), Qt::AlignCenter | Qt::TextSingleLine,
                             actions[i].label);
        }
        painter.restore();
    };
    const DesktopTableCell::ClickHandler click = [actions, font](const QPoint &point, const QSize &content) {
        const QList<QRect> rects = textActionRects(actions, content, font);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (rects[i].adjusted(-4, 0, 4, 0).contains(point)) {
                if (actions[i].onPressed) {
                    // The copy keeps the callback alive if running it rebuilds the table and
                    // destroys this handler.
                    const std::function<void()> pressed = actions[i].onPressed;
                    pressed();
                }
                // A link without an action still takes the click.
                return true;
            }
        }
        return false;
    };
    return DesktopTableCell::custom(paint, click);
}
