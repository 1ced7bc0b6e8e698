#pragma once

#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_row_data.h"
#include "kit/table/desktop_table_selection.h"
#include "kit/table/desktop_table_width_resolver.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class PinnedTableScrollPair;
class DesktopTableBodyView;
class DesktopTableCheckBox;
class TableColumnResizeHandle;
class DesktopTableDelegate;
class DesktopTableEmptyState;
class DesktopTableHeaderView;
class DesktopTableModel;
class QHeaderView;
class QLabel;
class QMenu;
class QTableView;

// The grid of every list page: one page of rows under a fixed header, optional checkbox and row
// number columns, sortable headers, drag-resizable columns, an optional pinned trailing column, the
// current row, checkbox selection, keyboard activation and a right-click menu on text cells.
//
// The table keeps no data state of its own: rows, the current row, the checked ids, the sort state and
// the column widths belong to the owner, which the table tells through callbacks and which hands the
// new values back through the setters. One model, one delegate and fixed row heights make a page of
// ten thousand rows cheap; only the rows in view are ever painted.
class DesktopDataTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDataTable)

public:
    using RowCallback = std::function<void(const DesktopTableRowData &)>;
    using WidthMap = QMap<QString, qreal>;
    using WidthsCallback = std::function<void(const WidthMap &)>;

    static constexpr qreal defaultRowNumberWidth = 64;
    static constexpr int defaultRowHeight = 65;
    static constexpr int defaultHeaderHeight = 40;

    explicit DesktopDataTable(QWidget *parent = nullptr);
    ~DesktopDataTable() override;

    // The visible columns in display order; with a pinned trailing column it is the last one.
    void setColumns(const QList<DesktopTableColumn> &columns);
    // The columns as given (fitted to their titles), an empty pinned one included.
    const QList<DesktopTableColumn> &columns() const { return m_givenColumns; }
    // Those the table shows: without the pinned one while no row puts anything in it.
    const QList<DesktopTableColumn> &shownColumns() const { return m_columns; }
    // The rows of the shown page. The same ids in the same order keep the rows and repaint only the
    // changed ones; focus and hover follow their row by id either way.
    void setRows(QList<DesktopTableRowData> rows);
    const QList<DesktopTableRowData> &rows() const;
    // A click on a row, Enter on a focused row, and Space in single mode.
    void setOnSelect(RowCallback onSelect);
    // Makes the table a tree list: the first column shows each row's depth (`DesktopTableRowData::tree`)
    // and, on a row with children, an expander whose click, or Right and Left on the focused row,
    // calls back with the row. The owner keeps the expanded ids and hands the rows flattened again
    // (`desktopTableTreeRows`); without a callback the table is flat and never reads a row's tree.
    void setOnToggleExpanded(RowCallback onToggle);
    // How the tree column draws depths and expanders; 20 px a level, "展开"/"收起" unless set.
    void setTreeLook(DesktopTableTreeLook look);
    bool isTree() const { return bool(m_onToggleExpanded); }
    // Where a row's expander stands in the table; empty for a leaf, a flat table or a row out of view.
    QRect expanderRect(const QString &id) const;
    // The current row, highlighted.
    void setSelectedId(const std::optional<QString> &id);
    const std::optional<QString> &selectedId() const;
    void setSelection(const DesktopTableSelection &selection);
    const DesktopTableSelection &selection() const { return m_selection; }
    // Only the checked ids: repaints exactly the checkboxes that changed.
    void setSelectedIds(const QSet<QString> &ids);
    // The text an empty table shows; an empty label shows nothing (a failed load, whose notice says
    // why there are no rows).
    void setEmptyLabel(const QString &label);
    const QString &emptyLabel() const { return m_emptyLabel; }
    // When set, a "序号" column numbers the rows from it (pages pass (page − 1) × page size + 1).
    void setRowNumberStart(std::optional<qint64> start);
    void setRowNumberWidth(qreal width);
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setHeaderHeight(int height);
    void setShowVerticalDividers(bool show);
    bool showsVerticalDividers() const { return m_verticalDividers; }
    void setStriped(bool striped);
    // Pins the last column at the right edge while at least one row shows something in it; while
    // none does (no rows, or none with an action) the column is not shown at all.
    void setFixedTrailingColumn(bool fixed);
    bool hasPinnedColumn() const;
    // The minimum width of the scrolling part before it scrolls horizontally.
    void setMinimumTableWidth(std::optional<qreal> width);
    // The user's widths by column key, owned by the page.
    void setColumnWidths(const WidthMap &widths);
    const WidthMap &columnWidths() const { return m_columnWidths; }
    // Receives a whole new width map at every step of a resize; without it no column can be resized.
    void setOnColumnWidthsChanged(WidthsCallback onChanged);

    // The body's vertical offset in pixels, for pages that keep it in their page state.
    int scrollOffset() const;
    void setScrollOffset(int offset);

    DesktopTableWidthResolution resolvedWidths() const { return m_resolution; }
    int rowIndexOf(const QString &id) const;
    // Where a row stands in the table (body part, or pinned column); empty when it is scrolled away.
    QRect rowRect(const QString &id) const;
    QRect pinnedRowRect(const QString &id) const;
    Qt::CheckState pageCheckState() const;
    bool isEmptyStateShown() const;

    DesktopTableModel *model() const { return m_model; }
    QTableView *bodyView() const;
    QTableView *pinnedView() const;
    QHeaderView *headerView() const;
    QHeaderView *pinnedHeaderView() const;
    DesktopTableCheckBox *pageCheckBox() const { return m_pageCheckBox; }
    QList<TableColumnResizeHandle *> resizeHandles() const;

signals:
    void scrollOffsetChanged(int offset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class DesktopTableBodyView;
    friend class DesktopTableHeaderView;

    struct MenuTarget
    {
        QString rowId;
        int columnIndex = -1;
        QString title;
        QString text;
    };
    enum class TextCellAction
    {
        Copy,
        View
    };
    // What the views showed, by row id, so a model reset can put it back.
    struct ViewMemory
    {
        QString mainCurrent;
        int mainColumn = -1;
        QString pinnedCurrent;
        QString mainHover;
        QString pinnedHover;
        int scrollOffset = 0;
    };

    ViewMemory remember() const;
    void restore(const ViewMemory &memory, bool scroll);

    bool trailingShowsSomething(const QList<DesktopTableRowData> &rows) const;
    QList<DesktopTableColumn> columnsToShow() const;
    void rebuildStructure();
    void applySections();
    void relayout();
    void positionHeaderOverlays();
    void rebuildGrips();
    void refreshGrips();
    void refreshPageCheckBox();
    void refreshEdgeColumns();
    void refreshEmptyState();
    int headerRowHeight(const DesktopTableWidthResolution &widths) const;
    WidthMap resizedMap(const QString &key, qreal width) const;

    // Calls from the views and the header.
    bool pressCell(DesktopTableBodyView *view, const QModelIndex &index, const QPoint &pos);
    bool pointsAtControl(DesktopTableBodyView *view, const QModelIndex &index, const QPoint &pos) const;
    void selectRow(int row);
    void spaceOnRow(int row, bool pinned);
    void toggleRow(int row);
    void toggleExpanded(int row);
    // Right (expand) or Left (collapse) on a focused row; true when the tree took the key.
    bool stepTree(DesktopTableBodyView *view, int row, bool expand);
    bool hitsExpander(DesktopTableBodyView *view, const QModelIndex &index, const QPoint &pos) const;
    void refreshTreeColumn();
    void sortSection(int logicalIndex);
    void openCellMenu(DesktopTableBodyView *view, const QModelIndex &index, const QPoint &globalPos);
    void chooseCellAction(const MenuTarget &target, TextCellAction action);
    bool isStillShown(const MenuTarget &target) const;
    void resizeColumn(const QString &key, qreal width);

    DesktopTableModel *m_model;
    DesktopTableDelegate *m_delegate;
    QWidget *m_frame;
    DesktopTableBodyView *m_view;
    DesktopTableHeaderView *m_header;
    DesktopTableBodyView *m_pinnedView;
    DesktopTableHeaderView *m_pinnedHeader;
    QWidget *m_pinnedBorder;
    PinnedTableScrollPair *m_pair;
    DesktopTableEmptyState *m_emptyState;
    DesktopTableCheckBox *m_pageCheckBox = nullptr;
    QMap<QString, TableColumnResizeHandle *> m_grips;
    QPointer<QMenu> m_cellMenu;

    QList<DesktopTableColumn> m_givenColumns;
    // The given columns less an empty pinned one.
    QList<DesktopTableColumn> m_columns;
    RowCallback m_onSelect;
    RowCallback m_onToggleExpanded;
    DesktopTableSelection m_selection;
    QString m_emptyLabel;
    std::optional<qint64> m_rowNumberStart;
    qreal m_rowNumberWidth = defaultRowNumberWidth;
    int m_rowHeight = defaultRowHeight;
    int m_headerHeight = defaultHeaderHeight;
    bool m_verticalDividers = true;
    bool m_striped = false;
    bool m_fixedTrailing = false;
    bool m_trailingShown = true;
    int m_edgeSection = -1;
    std::optional<qreal> m_minWidth;
    WidthMap m_columnWidths;
    WidthsCallback m_onWidthsChanged;
    DesktopTableWidthResolution m_resolution;
    bool m_relayouting = false;
    bool m_wasReset = false;
    QSize m_maskSize;
};
