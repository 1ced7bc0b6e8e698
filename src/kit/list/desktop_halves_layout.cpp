/*
 * Picks the row or the stacked column from the available width and works out the regions' widths
 * and the trailing x, which the base class's plan helpers turn into rectangles. The breakpoint and
 * the row mode are read only while planning, so each setter invalidates the layout to have it
 * planned anew.
 */
#include "kit/list/desktop_halves_layout.h"

#include <algorithm>

DesktopHalvesLayout::DesktopHalvesLayout(QWidget *parent)
    : DesktopTwoRegionLayout(parent, 8, Qt::AlignTop)
{}

void DesktopHalvesLayout::setBreakpoint(int width)
{
    m_breakpoint = width;
    invalidate();
}

void DesktopHalvesLayout::setRowMode(RowMode mode)
{
    m_mode = mode;
    invalidate();
}

QSize DesktopHalvesLayout::minimumSize() const
{
    // Both halves shrink with the window; only their height is a floor.
    QSize size = DesktopTwoRegionLayout::minimumSize();
    const QMargins margins = contentsMargins();
    size.setWidth(margins.left() + margins.right());
    return size;
}

DesktopHalvesLayout::Plan DesktopHalvesLayout::plan(const QRect &area) const
{
    const int width = area.width();
    const bool row = isRow(width);
    // A region that is not present gives up its space and its gap to the other one.
    if (!present(trailingItem())) {
        return leadingAlone(area, row);
    }
    if (!present(leadingItem())) {
        return trailingAlone(area, row, true);
    }
    if (!row) {
        const int trailingWidth = trailingWidthWithin(width);
        // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 of width 500,
        // a trailing width of 120 starts at 380.
        return columnPlan(area, area.right() + 1 - trailingWidth, trailingWidth);
    }
    int leadingWidth = 0;
    int trailingWidth = 0;
    if (m_mode == RowMode::Halves) {
        // At width 809 with a gap of 8 the leading region gets 400 and the trailing one at most
        // 401, so the odd pixel goes right.
        leadingWidth = std::max(0, (width - rowGap()) / 2);
        trailingWidth = trailingWidthWithin(width - rowGap() - leadingWidth);
    } else {
        trailingWidth = trailingWidthWithin(width / 2);
        leadingWidth = std::max(0, width - rowGap() - trailingWidth);
    }
    return rowPlan(area, leadingWidth, area.right() + 1 - trailingWidth, trailingWidth);
}
