/*
 * Places items in lines like words in a paragraph. Measuring and placing share arrange():
 * heightForWidth() runs it without touching the items, setGeometry() runs it to move them, so the
 * height promised and the height used follow the same breaks. Items that report themselves empty,
 * such as hidden widgets, take neither room nor spacing. The layout owns its items until takeAt()
 * hands one over, and a change of items or settings invalidates it.
 */
#include "kit/layout/desktop_flow_layout.h"

#include <QtWidgets/QWidget>

DesktopFlowLayout::DesktopFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

DesktopFlowLayout::~DesktopFlowLayout()
{
    // QLayout leaves the items to its subclass. Deleting a widget's item does not delete the
    // widget, which belongs to its parent.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void DesktopFlowLayout::setSpacings(int horizontal, int vertical)
{
    m_horizontalSpacing = horizontal;
    m_verticalSpacing = vertical;
    invalidate();
}

void DesktopFlowLayout::setLineAlignment(Qt::Alignment alignment)
{
    m_lineAlignment = alignment;
    invalidate();
}

void DesktopFlowLayout::setMinimumItemHeight(int height)
{
    m_minimumItemHeight = height;
    invalidate();
}

void DesktopFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    // Items added to a shown widget are placed on the next layout pass, not left where they were.
    invalidate();
}

int DesktopFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *DesktopFlowLayout::itemAt(int index) const
{
    // value() gives a null pointer for an index out of range, which is how callers walking a
    // QLayout find its end.
    return m_items.value(index);
}

QLayoutItem *DesktopFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations DesktopFlowLayout::expandingDirections() const
{
    return {};
}

bool DesktopFlowLayout::hasHeightForWidth() const
{
    return true;
}

int DesktopFlowLayout::heightForWidth(int width) const
{
    // The height of 0 does not matter, because arrange() reads only the position and width of the
    // area.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize DesktopFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty()) {
            // The widest minimum is enough, since each item can stand on a line of its own.
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize DesktopFlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // The preferred width is that of all visible items on one unwrapped line, with a gap
        // before each but the first.
        width += hint.width() + (visible > 0 ? m_horizontalSpacing : 0);
        height = qMax(height, qMax(hint.height(), m_minimumItemHeight));
        ++visible;
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void DesktopFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Works in two passes: the first measures the items and splits them into lines, the second walks
// the lines and, if asked, sets geometries. Returns the height used, margins included; without
// visible items that is the margins alone.
int DesktopFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = qMax(0, area.width());
    struct Placed
    {
        QLayoutItem *item;
        QSize size;
    };
    QList<QList<Placed>> lines;
    QList<Placed> line;
    int lineWidth = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        int width = qMax(item->minimumSize().width(), hint.width());
        // An item gets its preferred width, cut to the line but not below its minimum, and the
        // maximum has the last word. With 200 available, a hint of 260 becomes 200; if the minimum
        // is 240, it stays 240 and sticks out of the line.
        width = qMin(width, qMax(available, item->minimumSize().width()));
        if (item->maximumSize().width() < width) {
            width = item->maximumSize().width();
        }
        int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        height = qMax(height, m_minimumItemHeight);
        const int needed = line.isEmpty() ? width : lineWidth + m_horizontalSpacing + width;
        // With 300 available and a spacing of 12, widths of 140 and 140 need 292 and share a line;
        // a further 100 would need 404 and starts the next. The first item of a line is accepted
        // whatever its width, so no line is ever empty.
        if (!line.isEmpty() && needed > available) {
            lines.append(line);
            line.clear();
            lineWidth = width;
        } else {
            lineWidth = needed;
        }
        line.append({item, QSize(width, height)});
    }
    if (!line.isEmpty()) {
        lines.append(line);
    }

    int y = area.top();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QList<Placed> &current = lines.at(index);
        int height = 0;
        int width = 0;
        for (const Placed &placed : current) {
            height = qMax(height, placed.size.height());
            width += placed.size.width();
        }
        // A line has one gap fewer than items. Right alignment depends on this sum: a line of 292
        // in 300 starts 8 pixels in.
        width += m_horizontalSpacing * int(current.size() - 1);
        if (apply) {
            int x = (m_lineAlignment & Qt::AlignRight) ? area.left() + available - width : area.left();
            for (const Placed &placed : current) {
                // The item's own maximum height still holds, even against the minimum item height;
                // the item is then centred in its line, so 24 in a line of 40 starts 8 lower.
                const int itemHeight = qMin(placed.size.height(), placed.item->maximumSize().height());
                const int top = y + (height - qMax(itemHeight, 0)) / 2;
                placed.item->setGeometry(QRect(x, top, placed.size.width(), itemHeight));
                x += placed.size.width() + m_horizontalSpacing;
            }
        }
        y += height;
        // The vertical gap goes between lines only, not below the last.
        if (index + 1 < lines.size()) {
            y += m_verticalSpacing;
        }
    }
    const QMargins margins = contentsMargins();
    return y - area.top() + margins.top() + margins.bottom();
}
