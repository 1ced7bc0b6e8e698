#pragma once

#include <QtWidgets/QHeaderView>

class DesktopDataTable;
class DesktopTableModel;
struct DesktopTableColumn;

// The painted header row of a data table: titles, sort arrows, the row number title and the bottom
// divider. Sections never resize or move by themselves; the table sets every width.
class DesktopTableHeaderView final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableHeaderView)

public:
    static constexpr int sortSlot = 20;
    static constexpr int sortGap = 8;
    static constexpr int sortIcon = 14;

    DesktopTableHeaderView(DesktopDataTable *table, DesktopTableModel *model, QWidget *parent = nullptr);

    // The height of the row above the divider.
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setLastVisibleSection(int section);
    QFont headerFont() const { return m_font; }
    // The width a column's title and, when sortable, its arrow take on one line with the header's
    // padding: the least width of the column, so that no title wraps or elides.
    static qreal titleWidth(const DesktopTableColumn &column);
    // The tooltip of a section (plain text): the title, or the sort hint of a sortable column.
    QString sectionToolTip(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    bool isSortable(int logicalIndex) const;

    DesktopDataTable *m_table;
    DesktopTableModel *m_model;
    int m_rowHeight = 40;
    int m_lastVisible = -1;
    int m_pressed = -1;
    QFont m_font;
};
