#pragma once

#include "kit/layout/desktop_two_region_layout.h"

// Two regions in one row from a width up, stacked below it. In the row the leading region fills the
// left half and the trailing one keeps to the right edge at its natural width, at most the other half;
// or, trailing first, the trailing one takes up to half and the leading one the rest. In the column
// the trailing region follows right-aligned, and only when it has something to show.
class DesktopHalvesLayout final : public DesktopTwoRegionLayout
{
public:
    enum class RowMode
    {
        Halves,
        TrailingFirst
    };

    explicit DesktopHalvesLayout(QWidget *parent = nullptr);

    // The row is used from this width up (a width exactly at it keeps the row).
    void setBreakpoint(int width);
    int breakpoint() const { return m_breakpoint; }
    void setRowMode(RowMode mode);
    bool isRow(int width) const { return width >= m_breakpoint; }

    QSize minimumSize() const override;

protected:
    Plan plan(const QRect &area) const override;

private:
    int m_breakpoint = 0;
    RowMode m_mode = RowMode::Halves;
};
