/*
 * Chooses between a side-by-side and a stacked arrangement of two regions by comparing the width
 * offered with a breakpoint. The setters store a value and invalidate the layout, so that its
 * geometry is worked out again through plan(), which deals with a lone region first and only then
 * splits the width.
 */
#include "kit/layout/desktop_breakpoint_layout.h"

#include <algorithm>

DesktopBreakpointLayout::DesktopBreakpointLayout(QWidget *parent)
    : DesktopTwoRegionLayout(parent, 12, Qt::AlignVCenter)
{}

void DesktopBreakpointLayout::setBreakpoint(qreal width)
{
    m_breakpoint = width;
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

bool DesktopBreakpointLayout::isRow(int width) const
{
    // The default breakpoint of 0 makes a row of every non-negative width.
    return width >= m_breakpoint;
}

DesktopBreakpointLayout::Plan DesktopBreakpointLayout::plan(const QRect &area) const
{
    const int width = area.width();
    const bool row = isRow(width);
    if (!present(trailingItem())) {
        return leadingAlone(area, row);
    }
    if (!present(leadingItem())) {
        return trailingAlone(area, row, row || (m_columnTrailingAlignment & Qt::AlignRight));
    }
    if (row) {
        int trailingWidth = trailingItem()->sizeHint().width();
        if (m_trailingMaxFraction > 0) {
            trailingWidth = std::min(trailingWidth, int(width * m_trailingMaxFraction));
        }
        // With a width of 600, a natural width of 300, a fraction of 0.4 and a gap of 12, trailing
        // gets 240 and leading 348. The clamps keep both from going negative in a very narrow
        // area.
        trailingWidth = std::max(0, std::min(trailingWidth, width - rowGap()));
        const int leadingWidth = std::max(0, width - rowGap() - trailingWidth);
        return rowPlan(area, leadingWidth, area.left() + leadingWidth + rowGap(), trailingWidth);
    }
    int trailingWidth = width;
    int x = area.left();
    if (m_columnTrailingAlignment & (Qt::AlignRight | Qt::AlignLeft)) {
        trailingWidth = trailingWidthWithin(width);
        if (m_columnTrailingAlignment & Qt::AlignRight) {
            // QRect::right() is the last pixel inside the area, hence the added 1.
            x = area.right() + 1 - trailingWidth;
        }
    }
    return columnPlan(area, x, trailingWidth);
}
