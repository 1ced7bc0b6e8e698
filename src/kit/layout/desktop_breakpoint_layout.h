#pragma once

#include "kit/layout/desktop_two_region_layout.h"

// Two regions side by side at or above a width, stacked below it. In the row the trailing region keeps
// its natural width (optionally capped to a fraction) and the leading one takes the rest.
class DesktopBreakpointLayout final : public DesktopTwoRegionLayout
{
public:
    explicit DesktopBreakpointLayout(QWidget *parent = nullptr);

    // The row is used when the width offered is at least this (a width exactly at it keeps the row).
    void setBreakpoint(qreal width);
    qreal breakpoint() const { return m_breakpoint; }
    // In the row, the trailing region is at most this fraction of the width (0: its natural width).
    void setTrailingMaxFraction(qreal fraction);
    // In the column, the trailing region is stretched (0) or kept at its natural width and aligned.
    void setColumnTrailingAlignment(Qt::Alignment alignment);
    bool isRow(int width) const;

protected:
    Plan plan(const QRect &area) const override;

private:
    qreal m_breakpoint = 0;
    qreal m_trailingMaxFraction = 0;
    Qt::Alignment m_columnTrailingAlignment;
};
