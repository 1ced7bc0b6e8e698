#pragma once

#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_paint_cache.h"

#include <QtGui/QFont>
#include <QtWidgets/QAbstractItemDelegate>

class DesktopTableBodyView;
class DesktopTableModel;

// Paints every body cell of a data table straight from the model's row structs: backgrounds, grid
// lines, checkboxes, row numbers, text, tags, icon actions and custom painters. Nothing is measured:
// rows have one fixed height.
class DesktopTableDelegate final : public QAbstractItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableDelegate)

public:
    static constexpr int cellPadding = 8;
    // A cell running out of view shows its content only while this much of it is in view.
    static constexpr int leastShownWidth = 24;
    static constexpr int actionBox = 18;
    static constexpr int actionIcon = 14;
    static constexpr int actionGap = 8;
    // A tree list's first column: each level indents by its look's indent, then the expander's box
    // (empty for a leaf) and a gap stand before the cell's own content.
    static constexpr int treeGap = 4;

    DesktopTableDelegate(DesktopTableModel *model, QObject *parent = nullptr);

    void setStriped(bool striped);
    void setVerticalDividers(bool dividers);
    void setRowHeight(int height);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A body view paints each row's background across its cells once before the cells, and the grid
    // lines once per row and column after them, instead of three fills per cell; the cells then paint
    // only what stands on the background. Returns the area the rows' backgrounds cover.
    QRect paintRowBackgrounds(QPainter &painter, const DesktopTableBodyView &view, int firstRow,
                              int lastRow) const;
    void paintGrid(QPainter &painter, const DesktopTableBodyView &view, int firstRow, int lastRow) const;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The cell without its side padding.
    static QRect contentRect(const QRect &cell);
    // The part of a content rectangle left of a view's right edge, less the padding before it.
    static QRect inView(const QRect &content, int edge);
    // The expander of a tree row in its cell's content rectangle, and what is left of the content after it.
    static QRect expanderRect(const QRect &content, const DesktopTableRowTree &tree,
                              const DesktopTableTreeLook &look);
    static QRect afterTreeLead(const QRect &content, const DesktopTableRowTree &tree,
                               const DesktopTableTreeLook &look);
    // The content rectangle of a model cell: the tree column's starts after the row's tree lead.
    QRect cellContent(const QRect &cell, int row, int modelColumn) const;
    // The tool tip of a tree row's expander, empty away from it.
    static QString expanderToolTip(const QRect &content, const DesktopTableRowTree &tree,
                                   const DesktopTableTreeLook &look, const QPoint &point);
    // The boxes of a row of icon actions, centred in the content rectangle.
    static QList<QRect> actionRects(const QRect &content, qsizetype count, Qt::Alignment alignment);
    static int actionAt(const QRect &content, qsizetype count, Qt::Alignment alignment, const QPoint &point);
    QFont bodyFont(std::optional<QFont::Weight> weight) const;
    // Forgets laid-out texts and pictures (the theme or the fonts changed).
    void clearCaches();
    QColor textColor(const DesktopTableColumn &column, const DesktopTableCell &cell) const;

private:
    QColor background(int row, bool hovered) const;
    void paintColumnCell(QPainter &painter, const QRect &rect, int row, int columnIndex, const QPoint &hover,
                         const DesktopTablePaintCache::Backdrop *backdrop, int edge) const;
    QString cellToolTip(const QRect &cell, const QModelIndex &index, const QPoint &point) const;
    QRect paintTreeLead(QPainter &painter, const QRect &content, const DesktopTableRowTree &tree,
                        const QPoint &hover) const;
    void paintTags(QPainter &painter, const QRect &content, const QList<DesktopTableCellTag> &tags,
                   Qt::Alignment alignment) const;
    void paintActions(QPainter &painter, const QRect &content, const QList<DesktopTableCellAction> &actions,
                      Qt::Alignment alignment, const QPoint &hover, int right) const;

    DesktopTableModel *m_model;
    bool m_striped = false;
    bool m_verticalDividers = true;
    int m_rowHeight = 65;
    QFont m_body;
    QFont m_tagFont;
    mutable DesktopTablePaintCache m_cache;
};
