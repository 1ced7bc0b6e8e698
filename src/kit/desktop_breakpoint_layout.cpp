/*
 * Places up to two widgets, leading and trailing, side by side from a certain width on and stacked
 * below it. One function, plan, works out the mode, both rectangles and the total height;
 * heightForWidth reports that height and setGeometry applies the rectangles, so the height asked
 * for and the one used agree. The setters store a value and invalidate, which makes Qt ask again.
 * An observer hears when a new geometry switches the mode.
 */
#include "kit/desktop_breakpoint_layout.h"

#include <QtWidgets/QWidget>

DesktopBreakpointLayout::DesktopBreakpointLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

DesktopBreakpointLayout::~DesktopBreakpointLayout()
{
    // The layout owns the two items but not their widgets, which belong to the parent widget.
    delete m_leading;
    delete m_trailing;
}

void DesktopBreakpointLayout::setLeading(QWidget *widget)
{
    // Deleting the old item doesn't delete its widget, which stays a child of its parent and is
    // just no longer placed here. Passing null clears the region.
    delete m_leading;
    m_leading = nullptr;
    if (widget) {
        addChildWidget(widget);
        m_leading = new QWidgetItem(widget);
    }
    invalidate();
}

void DesktopBreakpointLayout::setTrailing(QWidget *widget)
{
    delete m_trailing;
    m_trailing = nullptr;
    if (widget) {
        addChildWidget(widget);
        m_trailing = new QWidgetItem(widget);
    }
    invalidate();
}

QWidget *DesktopBreakpointLayout::leading() const
{
    return m_leading ? m_leading->widget() : nullptr;
}

QWidget *DesktopBreakpointLayout::trailing() const
{
    return m_trailing ? m_trailing->widget() : nullptr;
}

void DesktopBreakpointLayout::setBreakpoint(qreal width)
{
    m_breakpoint = width;
    invalidate();
}

void DesktopBreakpointLayout::setRowGap(int gap)
{
    m_rowGap = gap;
    invalidate();
}

void DesktopBreakpointLayout::setColumnGap(int gap)
{
    m_columnGap = gap;
    invalidate();
}

void DesktopBreakpointLayout::setTrailingMaxFraction(qreal fraction)
{
    m_trailingMaxFraction = fraction;
    invalidate();
}

void DesktopBreakpointLayout::setColumnTrailingAlignment(Qt::Alignment alignment)
{
    m_columnTrailingAlignment = alignment;
    invalidate();
}

void DesktopBreakpointLayout::setRowAlignment(Qt::Alignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

// Setting an observer doesn't call it; it hears only of changes found by later setGeometry calls.
void DesktopBreakpointLayout::setModeObserver(std::function<void(bool)> observer)
{
    m_observer = std::move(observer);
}

bool DesktopBreakpointLayout::isRow(int width) const
{
    // The breakpoint itself counts as a row: with 800, a width of 800 is a row and 799 a column.
    // plan passes the width inside the margins, not that of the whole layout.
    return width >= m_breakpoint;
}

void DesktopBreakpointLayout::addItem(QLayoutItem *item)
{
    // Regions are set through setLeading and setTrailing only.
    delete item;
}

int DesktopBreakpointLayout::count() const
{
    return (m_leading ? 1 : 0) + (m_trailing ? 1 : 0);
}

QLayoutItem *DesktopBreakpointLayout::itemAt(int index) const
{
    // Indexes have no holes: with only a trailing widget it is at 0. An index out of range gives
    // null, which is how Qt finds the end of a layout.
    QList<QLayoutItem *> items;
    if (m_leading) {
        items.append(m_leading);
    }
    if (m_trailing) {
        items.append(m_trailing);
    }
    return items.value(index);
}

// The caller becomes the owner of the item. The member is cleared so that the destructor doesn't
// delete it a second time.
QLayoutItem *DesktopBreakpointLayout::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_leading) {
        m_leading = nullptr;
    } else if (item == m_trailing) {
        m_trailing = nullptr;
    }
    return item;
}

Qt::Orientations DesktopBreakpointLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DesktopBreakpointLayout::hasHeightForWidth() const
{
    return true;
}

int DesktopBreakpointLayout::heightForWidth(int width) const
{
    return plan(QRect(0, 0, width, 0)).height;
}

QSize DesktopBreakpointLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : {m_leading, m_trailing}) {
        if (item && !item->isEmpty()) {
            // The larger of the two and not their sum, because the widgets can always be stacked:
            // least widths of 200 and 120 need 200, plus margins.
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Describes the row whatever the current mode, with the gap only when both sides have a width: 300
// and 100 with a gap of 16 give 416, plus margins.
QSize DesktopBreakpointLayout::sizeHint() const
{
    QSize lead = m_leading && !m_leading->isEmpty() ? m_leading->sizeHint() : QSize(0, 0);
    QSize trail = m_trailing && !m_trailing->isEmpty() ? m_trailing->sizeHint() : QSize(0, 0);
    const int gap = lead.width() > 0 && trail.width() > 0 ? m_rowGap : 0;
    const QMargins margins = contentsMargins();
    return QSize(lead.width() + gap + trail.width() + margins.left() + margins.right(),
                 qMax(lead.height(), trail.height()) + margins.top() + margins.bottom());
}

int DesktopBreakpointLayout::heightAt(QLayoutItem *item, int width)
{
    // An item counts as empty while its widget is hidden, so hiding a widget gives up its height
    // as well.
    if (!item || item->isEmpty()) {
        return 0;
    }
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return qMax(height, item->minimumSize().height());
}

// Uses only the position and width of the rectangle, which is why heightForWidth can pass a height
// of 0. Hidden widgets count as absent, and a region without one keeps an empty rectangle.
DesktopBreakpointLayout::Plan DesktopBreakpointLayout::plan(const QRect &rect) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int width = area.width();
    const bool hasLeading = m_leading && !m_leading->isEmpty();
    const bool hasTrailing = m_trailing && !m_trailing->isEmpty();
    Plan result;
    result.row = isRow(width);
    if (!hasTrailing) {
        result.leading = QRect(area.left(), area.top(), width, heightAt(m_leading, width));
        result.height = result.leading.height();
    } else if (!hasLeading) {
        const int trailingWidth = qMin(width, m_trailing->sizeHint().width());
        const bool right = result.row || (m_columnTrailingAlignment & Qt::AlignRight);
        // QRect::right is left + width - 1, hence the 1: in an area from 0 with a width of 500, a
        // trailing widget of 120 starts at 499 + 1 - 120 = 380.
        const int x = right ? area.right() + 1 - trailingWidth : area.left();
        result.trailing = QRect(x, area.top(), trailingWidth, heightAt(m_trailing, trailingWidth));
        result.height = result.trailing.height();
    } else if (result.row) {
        int trailingWidth = m_trailing->sizeHint().width();
        // The trailing widget gets its width first and the leading one the rest. With a width of
        // 1000, a gap of 16, a hint of 600 and a fraction of 0.4, trailing gets 400 and leading
        // 584. A fraction of 0 sets no cap.
        if (m_trailingMaxFraction > 0) {
            trailingWidth = qMin(trailingWidth, int(width * m_trailingMaxFraction));
        }
        trailingWidth = qMax(0, qMin(trailingWidth, width - m_rowGap));
        const int leadingWidth = qMax(0, width - m_rowGap - trailingWidth);
        const int leadingHeight = heightAt(m_leading, leadingWidth);
        const int trailingHeight = heightAt(m_trailing, trailingWidth);
        result.height = qMax(leadingHeight, trailingHeight);
        // The taller widget fills the row and the other is aligned against it; without a top or
        // bottom flag it is centred.
        auto top = [&](int height) {
            if (m_rowAlignment & Qt::AlignTop) {
                return area.top();
            }
            if (m_rowAlignment & Qt::AlignBottom) {
                return area.top() + result.height - height;
            }
            return area.top() + (result.height - height) / 2;
        };
        result.leading = QRect(area.left(), top(leadingHeight), leadingWidth, leadingHeight);
        result.trailing =
            QRect(area.left() + leadingWidth + m_rowGap, top(trailingHeight), trailingWidth, trailingHeight);
    } else {
        const int leadingHeight = heightAt(m_leading, width);
        int trailingWidth = width;
        int x = area.left();
        // Without a left or right flag the trailing widget stretches over the whole width; with
        // one it keeps its preferred width, cut to what is available.
        if (m_columnTrailingAlignment & (Qt::AlignRight | Qt::AlignLeft)) {
            trailingWidth = qMin(width, m_trailing->sizeHint().width());
            if (m_columnTrailingAlignment & Qt::AlignRight) {
                x = area.right() + 1 - trailingWidth;
            }
        }
        const int trailingHeight = heightAt(m_trailing, trailingWidth);
        result.leading = QRect(area.left(), area.top(), width, leadingHeight);
        result.trailing = QRect(x, area.top() + leadingHeight + m_columnGap, trailingWidth, trailingHeight);
        result.height = leadingHeight + m_columnGap + trailingHeight;
    }
    const QMargins margins = contentsMargins();
    // The rectangles already lie inside the margins, but the height is that of the whole layout:
    // 40 and 30 stacked with a gap of 12 make 82 before the margins are added.
    result.height += margins.top() + margins.bottom();
    return result;
}

void DesktopBreakpointLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Plan result = plan(rect);
    if (m_leading) {
        m_leading->setGeometry(result.leading);
    }
    if (m_trailing) {
        m_trailing->setGeometry(result.trailing);
    }
    // The observer runs last, with both widgets placed and m_row already updated. If it causes
    // another layout pass in the same mode, it isn't called again.
    if (result.row != m_row) {
        m_row = result.row;
        if (m_observer) {
            m_observer(m_row);
        }
    }
}
