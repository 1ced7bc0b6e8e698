#pragma once

#include "features/dashboards/pages/desktop_workbench_month_view.h"

#include <QtWidgets/QWidget>

#include <functional>

class DesktopWorkbenchMonthGrid;

// One day of the month grid: it paints nothing itself (the grid draws it) but takes the focus, the
// pointer and the keys, and carries the day's accessibility label and selected state.
class DesktopWorkbenchDayCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchDayCell)

public:
    DesktopWorkbenchDayCell(int index, DesktopWorkbenchMonthGrid *grid);

    void setCell(const DesktopWorkbenchCell &cell);
    const DesktopWorkbenchCell &cell() const { return m_cell; }
    int index() const { return m_index; }
    bool isHovered() const { return m_hovered; }
    // Hovered or focused: drawn lifted, white and shadowed.
    bool isRaised() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_index;
    DesktopWorkbenchMonthGrid *m_grid;
    DesktopWorkbenchCell m_cell;
    bool m_hovered = false;
    bool m_pressed = false;
};

// The month calendar's grid: the weekday row, then one row per week, painted in one pass with dashed
// lines, day numbers, today's pill, tints and count badges. Each day is a focusable child cell.
class DesktopWorkbenchMonthGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchMonthGrid)

public:
    explicit DesktopWorkbenchMonthGrid(QWidget *parent = nullptr);

    void setView(DesktopWorkbenchMonthView view);
    const DesktopWorkbenchMonthView &view() const { return m_view; }
    // What a tap, Enter or Space on a day does.
    void setOnOpenDay(std::function<void(const QDate &)> onOpenDay);

    // The cells of the shown weeks, in order.
    QList<DesktopWorkbenchDayCell *> dayCells() const;
    DesktopWorkbenchDayCell *dayCell(const QDate &date) const;
    int weekdayRowHeight() const;
    QList<int> rowHeights() const;
    // Dash and gap lengths of the grid lines.
    static QList<qreal> lineDashes();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DesktopWorkbenchDayCell;

    void openDay(const DesktopWorkbenchDayCell *cell);
    void moveFocus(const DesktopWorkbenchDayCell *from, int step);
    void placeCells();
    QRectF cellRect(int index) const;
    void paintCell(QPainter &painter, const DesktopWorkbenchCell &cell, const QRectF &rect,
                   bool raised) const;
    void paintLines(QPainter &painter) const;

    DesktopWorkbenchMonthView m_view;
    std::function<void(const QDate &)> m_onOpenDay;
    QList<DesktopWorkbenchDayCell *> m_cells;
    qreal m_scale = 1;
};
