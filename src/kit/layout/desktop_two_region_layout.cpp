/*
 * Lays out up to two widgets, a leading and a trailing region, side by side or stacked. The plan
 * method picks the arrangement for an area; the helpers at the end compute the rectangles and
 * total height of each kind. heightForWidth and setGeometry both go through planWithMargins, so
 * the height reported and the placement made come from the same calculation. A region that is
 * missing or hidden counts as absent when sizes are worked out.
 */
#include "kit/layout/desktop_two_region_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

DesktopTwoRegionLayout::DesktopTwoRegionLayout(QWidget *parent, int gap, Qt::Alignment rowAlignment)
    : QLayout(parent)
    , m_rowGap(gap)
    , m_columnGap(gap)
    , m_rowAlignment(rowAlignment)
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; a QWidgetItem does not own its widget.
DesktopTwoRegionLayout::~DesktopTwoRegionLayout()
{
    delete m_leading;
    delete m_trailing;
}

void DesktopTwoRegionLayout::setLeading(QWidget *widget)
{
    setRegion(m_leading, widget);
}

void DesktopTwoRegionLayout::setTrailing(QWidget *widget)
{
    setRegion(m_trailing, widget);
}

void DesktopTwoRegionLayout::setRegion(QLayoutItem *&region, QWidget *widget)
{
    // Drops the old item but not its widget, which stays with its parent. The pointer is cleared
    // at once so that the layout holds no deleted item while the new widget is added.
    delete region;
    region = nullptr;
    if (widget) {
        addChildWidget(widget);
        region = new QWidgetItem(widget);
    }
    invalidate();
}

QWidget *DesktopTwoRegionLayout::leading() const
{
    return m_leading ? m_leading->widget() : nullptr;
}

QWidget *DesktopTwoRegionLayout::trailing() const
{
    return m_trailing ? m_trailing->widget() : nullptr;
}

void DesktopTwoRegionLayout::setRowGap(int gap)
{
    m_rowGap = gap;
    invalidate();
}

void DesktopTwoRegionLayout::setColumnGap(int gap)
{
    m_columnGap = gap;
    invalidate();
}

void DesktopTwoRegionLayout::setRowAlignment(Qt::Alignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

// Setting an observer does not call it; it first hears of the next mode change.
void DesktopTwoRegionLayout::setModeObserver(std::function<void(bool)> observer)
{
    m_observer = std::move(observer);
}

void DesktopTwoRegionLayout::addItem(QLayoutItem *item)
{
    // Regions are set through setLeading and setTrailing only.
    delete item;
}

int DesktopTwoRegionLayout::count() const
{
    return (m_leading ? 1 : 0) + (m_trailing ? 1 : 0);
}

// Indices must have no gaps, because Qt walks a layout until it gets null: with only a trailing
// region, index 0 is that region and index 1 is null.
QLayoutItem *DesktopTwoRegionLayout::itemAt(int index) const
{
    if (index == 0) {
        return m_leading ? m_leading : m_trailing;
    }
    if (index == 1 && m_leading) {
        return m_trailing;
    }
    return nullptr;
}

// The caller owns the returned item. For an index out of range the item is null and can match only
// a region already null, so nothing changes.
QLayoutItem *DesktopTwoRegionLayout::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_leading) {
        m_leading = nullptr;
    } else if (item == m_trailing) {
        m_trailing = nullptr;
    }
    return item;
}

Qt::Orientations DesktopTwoRegionLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DesktopTwoRegionLayout::hasHeightForWidth() const
{
    return true;
}

int DesktopTwoRegionLayout::heightForWidth(int width) const
{
    // Only the width matters here; the helpers take their heights from the regions, not from the
    // area.
    return planWithMargins(QRect(0, 0, width, 0)).height;
}

QSize DesktopTwoRegionLayout::minimumSize() const
{
    QSize size(0, 0);
    for (QLayoutItem *item : {m_leading, m_trailing}) {
        if (present(item)) {
            // Takes the larger of each dimension, not the sum: 120x30 and 80x40 give 120x40. The
            // extra height of a stack is reported by heightForWidth.
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize DesktopTwoRegionLayout::sizeHint() const
{
    const QSize lead = present(m_leading) ? m_leading->sizeHint() : QSize(0, 0);
    const QSize trail = present(m_trailing) ? m_trailing->sizeHint() : QSize(0, 0);
    // The preferred size is that of a row, with the gap counted only when both regions have some
    // width.
    const int gap = lead.width() > 0 && trail.width() > 0 ? m_rowGap : 0;
    const QMargins margins = contentsMargins();
    return QSize(lead.width() + gap + trail.width() + margins.left() + margins.right(),
                 std::max(lead.height(), trail.height()) + margins.top() + margins.bottom());
}

void DesktopTwoRegionLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const Plan result = planWithMargins(rect);
    if (present(m_leading)) {
        m_leading->setGeometry(result.leading);
    }
    if (present(m_trailing)) {
        m_trailing->setGeometry(result.trailing);
    }
    if (result.row != m_row) {
        // Stored before the call, so an observer that causes another layout pass in the same mode
        // is not called again.
        m_row = result.row;
        if (m_observer) {
            m_observer(m_row);
        }
    }
}

bool DesktopTwoRegionLayout::present(const QLayoutItem *item)
{
    // A widget item is empty while its widget is explicitly hidden, so a hidden region is passed
    // over though count still includes it.
    return item && !item->isEmpty();
}

int DesktopTwoRegionLayout::heightAt(QLayoutItem *item, int width)
{
    if (!present(item)) {
        return 0;
    }
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}

// Needs a trailing region, as it is not checked for null. A preferred width of 180 within 120
// gives 120; a negative limit gives 0.
int DesktopTwoRegionLayout::trailingWidthWithin(int limit) const
{
    return std::max(0, std::min(m_trailing->sizeHint().width(), limit));
}

DesktopTwoRegionLayout::Plan DesktopTwoRegionLayout::leadingAlone(const QRect &area, bool row) const
{
    Plan result;
    result.row = row;
    result.leading = QRect(area.left(), area.top(), area.width(), heightAt(m_leading, area.width()));
    result.height = result.leading.height();
    return result;
}

DesktopTwoRegionLayout::Plan DesktopTwoRegionLayout::trailingAlone(const QRect &area, bool row,
                                                                   bool alignRight) const
{
    Plan result;
    result.row = row;
    const int width = trailingWidthWithin(area.width());
    // QRect::right is the last pixel inside, hence the 1: an area from 0, 300 wide, has right 299,
    // and a width of 80 starts at 220.
    const int x = alignRight ? area.right() + 1 - width : area.left();
    result.trailing = QRect(x, area.top(), width, heightAt(m_trailing, width));
    result.height = result.trailing.height();
    return result;
}

DesktopTwoRegionLayout::Plan DesktopTwoRegionLayout::rowPlan(const QRect &area, int leadingWidth,
                                                             int trailingX, int trailingWidth) const
{
    Plan result;
    result.row = true;
    const int leadingHeight = heightAt(m_leading, leadingWidth);
    const int trailingHeight = heightAt(m_trailing, trailingWidth);
    result.height = std::max(leadingHeight, trailingHeight);
    // Places a region within the taller one's height, centred unless top or bottom is asked for.
    // With heights 40 and 24 the shorter one starts 0, 16 or 8 pixels down for top, bottom or
    // centre.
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
    result.trailing = QRect(trailingX, top(trailingHeight), trailingWidth, trailingHeight);
    return result;
}

DesktopTwoRegionLayout::Plan DesktopTwoRegionLayout::columnPlan(const QRect &area, int trailingX,
                                                                int trailingWidth) const
{
    Plan result;
    result.row = false;
    const int leadingHeight = heightAt(m_leading, area.width());
    const int trailingHeight = heightAt(m_trailing, trailingWidth);
    result.leading = QRect(area.left(), area.top(), area.width(), leadingHeight);
    result.trailing =
        QRect(trailingX, area.top() + leadingHeight + m_columnGap, trailingWidth, trailingHeight);
    // The gap is added unconditionally, so this suits two visible regions; the two methods for a
    // lone region add none. Heights 40 and 30 with a gap of 8 give 78, the trailing region
    // starting at 48.
    result.height = leadingHeight + m_columnGap + trailingHeight;
    return result;
}

DesktopTwoRegionLayout::Plan DesktopTwoRegionLayout::planWithMargins(const QRect &rect) const
{
    const QMargins margins = contentsMargins();
    // The rectangles stay in the coordinates of the rect passed in; only the height needs the
    // margins added back.
    Plan result = plan(rect.marginsRemoved(margins));
    result.height += margins.top() + margins.bottom();
    return result;
}
