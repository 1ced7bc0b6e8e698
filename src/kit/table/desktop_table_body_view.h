#pragma once

#include <QtWidgets/QTableView>

class DesktopDataTable;

// The body list of a data table (or of its pinned column): fixed-height rows painted by the table's
// delegate, row-level focus and hover, and the row's pointer and keyboard handling.
class DesktopTableBodyView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableBodyView)

public:
    DesktopTableBodyView(DesktopDataTable *table, bool pinned, QWidget *parent = nullptr);

    bool isPinned() const { return m_pinned; }
    int hoverRow() const { return m_hoverRow; }
    QPoint hoverPoint() const { return m_hoverPoint; }
    int lastVisibleColumn() const { return m_lastVisibleColumn; }
    void setLastVisibleColumn(int column);
    // The accent frame shows around the focused row only after keyboard use.
    bool focusFrameShown() const;
    // The whole row across the viewport, in viewport coordinates.
    QRect rowRect(int row) const;
    void setBottomMargin(int margin);
    // The soft shadow a pinned column throws onto the body's right edge; 0 for none. It is painted by
    // the view itself, so nothing overlaps the viewport and scrolling stays a blit.
    void setTrailingShadow(int width);
    // Forgets the pointer's row (the rows were replaced).
    void setHoverRow(int row);
    // Runs a pending item layout now, so scroll ranges are right before an offset is restored.
    void layoutNow();

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void keyboardSearch(const QString &search) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void updateHover(const QPoint &pos);
    void refreshRow(int row);

    DesktopDataTable *m_table;
    bool m_pinned;
    int m_hoverRow = -1;
    QPoint m_hoverPoint{-1, -1};
    int m_lastVisibleColumn = -1;
    int m_shadow = 0;
    int m_bottomMargin = 0;
    bool m_focusVisible = false;
    QPersistentModelIndex m_pressed;
};
