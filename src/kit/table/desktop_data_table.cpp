/*
 * Shows one model in two table views side by side inside a rounded card: a main view that scrolls
 * sideways and a narrow one for a pinned last column. Setters that change which sections exist go
 * through rebuildStructure, while those that change sizes call relayout, which settles widths and
 * scroll bars and lets applySections put them on the headers. Presses, keys and drags end in the
 * owner's callbacks, and the owner hands the resulting state back through the setters. Current
 * row, hover and scroll position are remembered by row id, because a model reset loses them.
 */
#include "kit/table/desktop_data_table.h"

#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_table_body_view.h"
#include "kit/table/desktop_table_check_box.h"
#include "kit/table/desktop_table_delegate.h"
#include "kit/table/desktop_table_empty_state.h"
#include "kit/table/desktop_table_header_view.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/desktop_table_palette.h"
#include "kit/table/desktop_table_text.h"
#include "kit/table/pinned_table_scroll_pair.h"
#include "kit/table/table_column_resize_handle.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal cardRadius = 14;
constexpr int shadowWidth = 8;

// The curve becomes a polygon with whole-number points, since a region holds whole pixels; an edge
// made from it is not antialiased.
QRegion roundedRegion(const QRect &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

DesktopDataTable::DesktopDataTable(QWidget *parent)
    : QWidget(parent)
    , m_model(new DesktopTableModel(this))
    , m_delegate(new DesktopTableDelegate(m_model, this))
    , m_frame(new QWidget(this))
    , m_view(new DesktopTableBodyView(this, false, m_frame))
    , m_header(new DesktopTableHeaderView(this, m_model, m_view))
    , m_pinnedView(new DesktopTableBodyView(this, true, m_frame))
    , m_pinnedHeader(new DesktopTableHeaderView(this, m_model, m_pinnedView))
    , m_pinnedBorder(new QWidget(m_frame))
    , m_pair(nullptr)
    , m_emptyState(new DesktopTableEmptyState(QStringLiteral("暂无数据"), m_frame))
    , m_emptyLabel(QStringLiteral("暂无数据"))
{
    setObjectName(QStringLiteral("desktop-data-table"));
    m_frame->setObjectName(QStringLiteral("desktop-table-viewport"));
    m_view->setHorizontalHeader(m_header);
    m_pinnedView->setHorizontalHeader(m_pinnedHeader);
    m_pinnedHeader->setObjectName(QStringLiteral("desktop-table-pinned-header"));
    // Both views share one model and one delegate, so a row has the same index, height and look on
    // either side; applySections then decides which columns each view shows.
    for (DesktopTableBodyView *view : {m_view, m_pinnedView}) {
        view->setModel(m_model);
        view->setItemDelegate(m_delegate);
        view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    }
    m_pinnedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pair = new PinnedTableScrollPair(m_view, m_pinnedView, this);

    m_pinnedBorder->setObjectName(QStringLiteral("desktop-table-pinned-border"));
    m_pinnedBorder->setAutoFillBackground(true);
    QPalette borderPalette = m_pinnedBorder->palette();
    borderPalette.setColor(QPalette::Window, DesktopTablePalette::grid);
    m_pinnedBorder->setPalette(borderPalette);

    // A reset re-creates the header sections; widths and hidden columns are put back at once.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // setRows clears this flag before it passes rows on and reads it afterwards, to tell a
        // reset from rows updated in place.
        m_wasReset = true;
        applySections();
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DesktopDataTable::scrollOffsetChanged);
    // The page checkbox and the resize grips are plain children of the header's viewport, not
    // sections, so a sideways scroll has to move them explicitly.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &DesktopDataTable::positionHeaderOverlays);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &DesktopDataTable::refreshEdgeColumns);
    rebuildStructure();
}

DesktopDataTable::~DesktopDataTable()
{
    // The menu is a child of the table and would go with it anyway; deleting it here ends it while
    // the table's own members still exist. Deleting null does nothing.
    delete m_cellMenu;
}

void DesktopDataTable::setColumns(const QList<DesktopTableColumn> &columns)
{
    m_givenColumns.clear();
    m_givenColumns.reserve(columns.size());
    for (const DesktopTableColumn &column : columns) {
        DesktopTableColumn fitted = desktopTableColumnFittingContent(column);
        // A title wider than the width the list gave widens its column: a header on one line. A flexible
        // column given no least width keeps sharing the spare width by its weight alone.
        const qreal title = DesktopTableHeaderView::titleWidth(fitted);
        // A column given 80 whose title needs 96 ends with both width and minWidth at 96. One with
        // a minWidth of 60 and no width gets only the minimum raised to 96.
        if (fitted.width) {
            fitted.width = std::max(*fitted.width, title);
            fitted.minWidth = std::max(fitted.minWidth, title);
        } else if (fitted.minWidth > 0) {
            fitted.minWidth = std::max(fitted.minWidth, title);
        }
        m_givenColumns.append(std::move(fitted));
    }
    // The order matters: the test reads m_givenColumns, columnsToShow reads its result, and
    // rebuildStructure reads m_columns.
    m_trailingShown = trailingShowsSomething(m_model->rows());
    m_columns = columnsToShow();
    rebuildStructure();
}

// Tells whether the pinned column has content in at least one row, stopping at the first that has.
// Without pinning or columns it answers true, so that nothing is dropped; with pinning and no rows
// it answers false, so an empty table has no pinned column. The column's cellBuilder may run once
// per row here, on top of the calls made for painting, and should therefore be cheap and free of
// side effects.
bool DesktopDataTable::trailingShowsSomething(const QList<DesktopTableRowData> &rows) const
{
    if (!m_fixedTrailing || m_givenColumns.isEmpty()) {
        return true;
    }
    const DesktopTableColumn &column = m_givenColumns.last();
    // Without a cellIndex of its own the column reads the cell at its own position: the last of
    // five columns reads cell 4.
    const int cellIndex = column.cellIndex.value_or(int(m_givenColumns.size()) - 1);
    for (const DesktopTableRowData &row : rows) {
        std::optional<DesktopTableCell> built;
        if (column.cellBuilder) {
            built = column.cellBuilder(row, cellIndex);
        }
        if (!built) {
            // A missing builder, or one that returns nothing, falls back to the row's plain text.
            // value() gives an empty string past the end of the list, so a row with too few cells
            // counts as blank.
            if (!row.cells.value(cellIndex).trimmed().isEmpty()) {
                return true;
            }
            continue;
        }
        switch (built->kind) {
        case DesktopTableCell::Kind::Text:
            if (!built->text.trimmed().isEmpty()) {
                return true;
            }
            break;
        case DesktopTableCell::Kind::Tags:
            if (!built->tags.isEmpty()) {
                return true;
            }
            break;
        case DesktopTableCell::Kind::Actions:
            if (!built->actions.isEmpty()) {
                return true;
            }
            break;
        case DesktopTableCell::Kind::Custom:
            if (built->paint) {
                return true;
            }
            break;
        }
    }
    return false;
}

QList<DesktopTableColumn> DesktopDataTable::columnsToShow() const
{
    // A pinned column none of the rows puts anything in would only take the data's room.
    if (m_fixedTrailing && !m_trailingShown && !m_givenColumns.isEmpty()) {
        // m_givenColumns keeps the dropped column, so it can return as soon as a later set of rows
        // fills it.
        return m_givenColumns.first(m_givenColumns.size() - 1);
    }
    return m_givenColumns;
}

void DesktopDataTable::setOnToggleExpanded(RowCallback onToggle)
{
    m_onToggleExpanded = std::move(onToggle);
    refreshTreeColumn();
}

void DesktopDataTable::refreshTreeColumn()
{
    // The first column that scrolls; a table whose only column is pinned shows no tree.
    const bool shows =
        m_onToggleExpanded && !m_columns.isEmpty() && !(hasPinnedColumn() && m_columns.size() == 1);
    // The 0 counts among the data columns, not the model's sections: checkbox and number slots may
    // stand before it, and modelColumnOf accounts for them. -1 means that no column shows a tree.
    m_model->setTreeColumn(shows ? 0 : -1);
}

void DesktopDataTable::setTreeLook(DesktopTableTreeLook look)
{
    m_model->setTreeLook(std::move(look));
    m_view->viewport()->update();
}

// Gives the expander's box in this widget's coordinates. The result is empty for an unknown id, a
// table without a tree column, a row without children, or a box that is not wholly inside the
// viewport.
QRect DesktopDataTable::expanderRect(const QString &id) const
{
    const int row = m_model->rowOf(id);
    if (row < 0 || m_model->treeColumn() < 0 || !m_model->rowAt(row).tree.hasChildren()) {
        return {};
    }
    const QModelIndex index = m_model->index(row, m_model->modelColumnOf(m_model->treeColumn()));
    const QRect box =
        DesktopTableDelegate::expanderRect(DesktopTableDelegate::contentRect(m_view->visualRect(index)),
                                           m_model->rowAt(row).tree, m_model->treeLook());
    if (!m_view->viewport()->rect().contains(box)) {
        return {};
    }
    return QRect(m_view->viewport()->mapTo(this, box.topLeft()), box.size());
}

const QList<DesktopTableRowData> &DesktopDataTable::rows() const
{
    return m_model->rows();
}

// Positions are kept as row ids, since the same row may stand at another index after a reset. No
// current or hovered row is kept as an empty id. Call this before the model changes, while the
// indexes still point at the old rows.
DesktopDataTable::ViewMemory DesktopDataTable::remember() const
{
    auto idAt = [this](int row) {
        return row >= 0 && row < m_model->rowCount() ? m_model->rowAt(row).id : QString();
    };
    ViewMemory memory;
    memory.mainCurrent = idAt(m_view->currentIndex().row());
    memory.mainColumn = m_view->currentIndex().column();
    memory.pinnedCurrent = idAt(m_pinnedView->currentIndex().row());
    memory.mainHover = idAt(m_view->hoverRow());
    memory.pinnedHover = idAt(m_pinnedView->hoverRow());
    memory.scrollOffset = scrollOffset();
    return memory;
}

// Finds each remembered row again by its id; one that is gone gives -1, and no current row is set
// for it. The scroll offset is in pixels and not tied to a row, so the caller decides whether it
// still makes sense.
void DesktopDataTable::restore(const ViewMemory &memory, bool scroll)
{
    auto rowOf = [this](const QString &id) { return id.isEmpty() ? -1 : m_model->rowOf(id); };
    auto setCurrent = [this](DesktopTableBodyView *view, int row, int column) {
        if (row >= 0 && column >= 0 && column < m_model->columnCount()) {
            // NoUpdate moves the current index without selecting anything; the highlighted row is
            // the model's selectedId, which the owner sets.
            view->selectionModel()->setCurrentIndex(m_model->index(row, column),
                                                    QItemSelectionModel::NoUpdate);
        }
    };
    // A column past the end is brought back to the last one: 6 becomes 4 when five columns remain.
    // The pinned view shows just the last model column, so its column needs no remembering.
    setCurrent(m_view, rowOf(memory.mainCurrent), std::min(memory.mainColumn, m_model->columnCount() - 1));
    setCurrent(m_pinnedView, rowOf(memory.pinnedCurrent), m_model->columnCount() - 1);
    m_view->setHoverRow(rowOf(memory.mainHover));
    m_pinnedView->setHoverRow(rowOf(memory.pinnedHover));
    if (scroll) {
        setScrollOffset(memory.scrollOffset);
    }
}

void DesktopDataTable::setRows(QList<DesktopTableRowData> rows)
{
    // Both the memory and the id of the top row have to be read before the model takes the new
    // rows; afterwards the old indexes would name other rows or none.
    const ViewMemory memory = remember();
    const int top = m_view->rowAt(0);
    const QString topId = top >= 0 && top < m_model->rowCount() ? m_model->rowAt(top).id : QString();
    const bool trailing = trailingShowsSomething(rows);
    if (trailing != m_trailingShown) {
        // The pinned column comes or goes with what the new rows put in it.
        m_trailingShown = trailing;
        // The rebuild runs while the model still holds the old rows and restores the view itself
        // if it resets.
        m_columns = columnsToShow();
        rebuildStructure();
    }
    // Cleared after the possible rebuild above, so that a reset made there is not taken for one
    // made by the new rows.
    m_wasReset = false;
    m_model->setRows(std::move(rows));
    if (m_wasReset) {
        // The same list read again (a row deleted, a refresh) keeps its place while the row at its top
        // is still there; another list starts at its top.
        restore(memory, !topId.isEmpty() && m_model->rowOf(topId) >= 0);
    }
    refreshEmptyState();
    refreshPageCheckBox();
    relayout();
}

void DesktopDataTable::setOnSelect(RowCallback onSelect)
{
    m_onSelect = std::move(onSelect);
}

void DesktopDataTable::setSelectedId(const std::optional<QString> &id)
{
    m_model->setSelectedId(id);
}

const std::optional<QString> &DesktopDataTable::selectedId() const
{
    return m_model->selectedId();
}

void DesktopDataTable::setSelection(const DesktopTableSelection &selection)
{
    // Showing or hiding the checkboxes changes the model's sections and needs a full rebuild.
    // Another mode or the arrival of onTogglePage affects just the box in the header, which
    // rebuildGrips adds or removes. Both compare with the old m_selection, so they must be worked
    // out before it is replaced.
    const bool structural = selection.showsCheckboxes() != m_selection.showsCheckboxes();
    const bool pageBox =
        selection.mode != m_selection.mode || bool(selection.onTogglePage) != bool(m_selection.onTogglePage);
    m_selection = selection;
    if (structural) {
        rebuildStructure();
    } else if (pageBox) {
        rebuildGrips();
    }
    m_model->setCheckRules(m_selection.isSelectable, bool(m_selection.onToggle));
    m_model->setCheckedIds(m_selection.selectedIds);
    refreshPageCheckBox();
}

// The light path for a changed set of ticks: sections, rules and callbacks stay as they are. It
// calls no callback, so an owner may use it from inside onToggle.
void DesktopDataTable::setSelectedIds(const QSet<QString> &ids)
{
    m_selection.selectedIds = ids;
    m_model->setCheckedIds(ids);
    refreshPageCheckBox();
}

void DesktopDataTable::setEmptyLabel(const QString &label)
{
    m_emptyLabel = label;
    m_emptyState->setText(label);
    refreshEmptyState();
}

void DesktopDataTable::setRowNumberStart(std::optional<qint64> start)
{
    // Going from no start to a start adds the number slot. Going from 1 to 21 on the next page
    // changes only the numbers, and the sections stay.
    const bool structural = start.has_value() != m_rowNumberStart.has_value();
    m_rowNumberStart = start;
    if (structural) {
        rebuildStructure();
    } else {
        m_model->setRowNumberStart(start);
    }
}

void DesktopDataTable::setRowNumberWidth(qreal width)
{
    m_rowNumberWidth = width;
    relayout();
}

void DesktopDataTable::setRowHeight(int height)
{
    m_rowHeight = std::max(1, height);
    // The delegate, both vertical headers and relayout, which multiplies the row count by
    // m_rowHeight, must agree on this height; otherwise the two views drift apart or the scroll
    // bars are decided wrongly.
    m_delegate->setRowHeight(m_rowHeight);
    for (DesktopTableBodyView *view : {m_view, m_pinnedView}) {
        view->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    }
    relayout();
}

void DesktopDataTable::setHeaderHeight(int height)
{
    m_headerHeight = std::max(0, height);
    relayout();
}

void DesktopDataTable::setShowVerticalDividers(bool show)
{
    m_verticalDividers = show;
    m_delegate->setVerticalDividers(show);
    m_view->viewport()->update();
    m_pinnedView->viewport()->update();
    m_header->viewport()->update();
}

void DesktopDataTable::setStriped(bool striped)
{
    m_striped = striped;
    m_delegate->setStriped(striped);
    m_view->viewport()->update();
    m_pinnedView->viewport()->update();
}

void DesktopDataTable::setFixedTrailingColumn(bool fixed)
{
    if (m_fixedTrailing == fixed) {
        return;
    }
    m_fixedTrailing = fixed;
    m_trailingShown = trailingShowsSomething(m_model->rows());
    m_columns = columnsToShow();
    rebuildStructure();
}

bool DesktopDataTable::hasPinnedColumn() const
{
    // A pinned column needs a column and a row showing something in it.
    return m_fixedTrailing && m_trailingShown && !m_columns.isEmpty();
}

void DesktopDataTable::setMinimumTableWidth(std::optional<qreal> width)
{
    m_minWidth = width;
    relayout();
}

void DesktopDataTable::setColumnWidths(const WidthMap &widths)
{
    m_columnWidths = widths;
    relayout();
}

void DesktopDataTable::setOnColumnWidthsChanged(WidthsCallback onChanged)
{
    // Only the presence of a callback decides whether grips exist. Swapping one callback for
    // another needs no rebuild, because resizeColumn reads the member at the time of the drag.
    const bool changed = bool(onChanged) != bool(m_onWidthsChanged);
    m_onWidthsChanged = std::move(onChanged);
    if (changed) {
        rebuildGrips();
        positionHeaderOverlays();
    }
}

int DesktopDataTable::scrollOffset() const
{
    return m_view->verticalScrollBar()->value();
}

void DesktopDataTable::setScrollOffset(int offset)
{
    // A scroll bar clamps a value to its present range, and item views may put off their layout.
    // The range is brought up to date first, or an offset of 900 could be cut to the end of a
    // shorter old list.
    relayout();
    m_view->layoutNow();
    m_view->verticalScrollBar()->setValue(offset);
}

int DesktopDataTable::rowIndexOf(const QString &id) const
{
    return m_model->rowOf(id);
}

// Gives only the part of the row that is in view, mapped from the viewport to this widget; a row
// scrolled out of sight gives an empty rectangle.
QRect DesktopDataTable::rowRect(const QString &id) const
{
    const int row = m_model->rowOf(id);
    const QRect rect = m_view->rowRect(row).intersected(m_view->viewport()->rect());
    if (rect.isEmpty()) {
        return {};
    }
    return QRect(m_view->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

QRect DesktopDataTable::pinnedRowRect(const QString &id) const
{
    if (!hasPinnedColumn()) {
        return {};
    }
    const int row = m_model->rowOf(id);
    const QRect rect = m_pinnedView->rowRect(row).intersected(m_pinnedView->viewport()->rect());
    if (rect.isEmpty()) {
        return {};
    }
    return QRect(m_pinnedView->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

// Counts the selectable rows of this page only, so ids ticked on other pages do not matter. With 8
// selectable rows, 3 ticked give PartiallyChecked and 8 give Checked. Zero ticked is tested first,
// so a page with nothing selectable is Unchecked rather than Checked.
Qt::CheckState DesktopDataTable::pageCheckState() const
{
    int selectable = 0;
    int checked = 0;
    const QList<DesktopTableRowData> &rows = m_model->rows();
    for (const DesktopTableRowData &row : rows) {
        if (!m_selection.selectable(row)) {
            continue;
        }
        ++selectable;
        if (m_selection.selectedIds.contains(row.id)) {
            ++checked;
        }
    }
    if (checked == 0) {
        return Qt::Unchecked;
    }
    return checked == selectable ? Qt::Checked : Qt::PartiallyChecked;
}

bool DesktopDataTable::isEmptyStateShown() const
{
    return !m_emptyState->isHidden();
}

QTableView *DesktopDataTable::bodyView() const
{
    return m_view;
}

QTableView *DesktopDataTable::pinnedView() const
{
    return hasPinnedColumn() ? m_pinnedView : nullptr;
}

QHeaderView *DesktopDataTable::headerView() const
{
    return m_header;
}

QHeaderView *DesktopDataTable::pinnedHeaderView() const
{
    return hasPinnedColumn() ? m_pinnedHeader : nullptr;
}

QList<TableColumnResizeHandle *> DesktopDataTable::resizeHandles() const
{
    return m_grips.values();
}

// Brings the model, both views, the header controls and the layout in line with the current
// settings. The view is remembered first, because setStructure may reset the model. That reset
// runs applySections at once, still with the previous widths; relayout then puts the right ones in
// place.
void DesktopDataTable::rebuildStructure()
{
    const ViewMemory memory = remember();
    const bool reset =
        m_model->setStructure(m_selection.showsCheckboxes(), m_rowNumberStart.has_value(), m_columns);
    m_model->setRowNumberStart(m_rowNumberStart);
    m_model->setCheckRules(m_selection.isSelectable, bool(m_selection.onToggle));
    refreshTreeColumn();
    m_pinnedView->setVisible(hasPinnedColumn());
    m_pinnedBorder->setVisible(hasPinnedColumn());
    m_view->setTrailingShadow(hasPinnedColumn() ? shadowWidth : 0);
    rebuildGrips();
    refreshEmptyState();
    refreshPageCheckBox();
    relayout();
    // Comes after relayout, when the views have their new sizes. Without a reset the current row,
    // hover and scroll position were never lost.
    if (reset) {
        // Showing or hiding a column keeps the place in the list.
        restore(memory, true);
    }
}

void DesktopDataTable::applySections()
{
    // Both views hold every model column and each hides what the other shows. With six columns and
    // a pinned one, the main view shows 0 to 4 and the pinned view shows 5; without one, the main
    // view shows all six.
    const int count = m_model->columnCount();
    const bool pinned = hasPinnedColumn();
    for (int column = 0; column < count; ++column) {
        const bool isPinnedColumn = pinned && column == count - 1;
        m_view->setColumnHidden(column, isPinnedColumn);
        m_pinnedView->setColumnHidden(column, !isPinnedColumn);
    }
    const int lastMain = pinned ? count - 2 : count - 1;
    m_view->setLastVisibleColumn(lastMain);
    m_header->setLastVisibleSection(lastMain);
    m_pinnedView->setLastVisibleColumn(count - 1);
    m_pinnedHeader->setLastVisibleSection(count - 1);

    // The leading slots come first and the scrolling columns after them, in the model's order, so
    // a position in this list is also the section's number. The pinned width is held apart and set
    // below.
    QList<qreal> widths = m_resolution.leading;
    widths.append(m_resolution.columns);
    const QList<int> pixels = DesktopTableWidthResolver::pixelWidths(widths);
    // During a reset the widths may still belong to the former columns, so the loop stops at
    // whichever of the two counts is smaller.
    for (int section = 0; section < pixels.size() && section < count; ++section) {
        m_header->resizeSection(section, pixels.at(section));
    }
    if (pinned && m_resolution.pinned) {
        m_pinnedHeader->resizeSection(count - 1, int(std::lround(*m_resolution.pinned)));
    }
    positionHeaderOverlays();
}

int DesktopDataTable::headerRowHeight(const DesktopTableWidthResolution &widths) const
{
    // As many lines as the titles take at their widths, up to each column's own most: a header whose
    // titles all stand on one line keeps the room for the rows.
    const QFont font = m_header->headerFont();
    int lines = 1;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const DesktopTableColumn &column = m_columns.at(i);
        // This title could not raise the count any further, so it is not measured.
        if (column.headerMaxLines <= lines) {
            continue;
        }
        std::optional<qreal> width;
        if (i < widths.columns.size()) {
            width = widths.columns.at(i);
        } else if (i == m_columns.size() - 1 && widths.pinned) {
            width = widths.pinned;
        }
        // No width is known before the first resolution. The column's full allowance of lines is
        // taken then, and relayout measures again once it has widths.
        if (!width) {
            lines = column.headerMaxLines;
            continue;
        }
        // A column 120 wide leaves 104 for its title, less the gap and slot of the sort mark if it
        // can be sorted. max(1, text) below keeps the wrapping width positive in very narrow
        // columns.
        const int text =
            int(*width) - 16 -
            (column.onSort ? DesktopTableHeaderView::sortGap + DesktopTableHeaderView::sortSlot : 0);
        const int needed =
            int(DesktopTableText::lines(column.title, font, std::max(1, text), column.headerMaxLines).size());
        lines = std::max(lines, std::min(needed, column.headerMaxLines));
    }
    // The set header height is a minimum: titles that need more room, with 16 pixels added, make
    // the header grow, and short ones never shrink it.
    return std::max(m_headerHeight, DesktopTableText::height(font, lines) + 16);
}

void DesktopDataTable::relayout()
{
    // A call that arrives while a layout is under way returns at once, so the geometry and policy
    // changes below cannot start a second layout inside the first.
    if (m_relayouting) {
        return;
    }
    m_relayouting = true;
    // One pixel is left free on each side for the border that paintEvent draws on this widget,
    // beneath the frame.
    const QRect frame = rect().adjusted(1, 1, -1, -1);
    m_frame->setGeometry(frame);
    // The mask clips the square views to the card's corners, with a radius of 13 inside the
    // outline's 14. It is built again only for a new size, since relayout also runs for many
    // changes that leave the size alone.
    if (!frame.isEmpty() && frame.size() != m_maskSize) {
        m_maskSize = frame.size();
        m_frame->setMask(roundedRegion(QRect(QPoint(0, 0), frame.size()), cardRadius - 1));
    }
    const bool pinned = hasPinnedColumn();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // Counted in 64 bits because the product can pass the range of int: 60 million rows of 40
    // pixels make 2.4 billion.
    const qint64 contentHeight = qint64(m_model->rowCount()) * m_rowHeight;
    DesktopTableWidthOptions options;
    options.checkboxColumn = m_model->hasCheckboxSlot();
    if (m_model->hasNumberSlot()) {
        options.rowNumberWidth = m_rowNumberWidth;
    }
    options.fixedTrailingColumn = pinned;
    options.minWidth = m_minWidth;
    options.columnWidths = m_columnWidths;

    // Scroll bars are decided here, not by the views, so widths and bars never chase each other.
    bool horizontal = false;
    bool vertical = false;
    int pinnedArea = 0;
    int available = 0;
    int headerRow = headerRowHeight(m_resolution);
    // The header's height follows the widths (a title that wraps), the widths the upright bar, and the
    // bar the header's height: a second round settles a header that changed.
    for (int round = 0; round < 2; ++round) {
        const int bodyHeight = std::max(0, frame.height() - (headerRow + 1));
        // Each bar takes room from the other direction, so the first pass assumes no horizontal
        // bar and the second corrects for it. With 400 pixels of body, ten rows of 40 fit exactly;
        // if the columns then need a horizontal bar 12 high, 400 exceeds 388 and the vertical bar
        // appears too.
        for (int pass = 0; pass < 2; ++pass) {
            vertical = contentHeight > bodyHeight - (horizontal ? scrollBar : 0);
            // Resolved with no room at all just to learn the pinned width, which has to be known
            // before the room for the other columns can be worked out.
            m_resolution = DesktopTableWidthResolver::resolve(m_columns, options, 0);
            pinnedArea =
                pinned ? int(std::lround(m_resolution.pinned.value_or(0))) + 1 + (vertical ? scrollBar : 0)
                       : 0;
            // With a pinned column the vertical bar stands in the pinned area and is already
            // counted there; without one it takes its width from the main view.
            available = std::max(0, frame.width() - pinnedArea - (!pinned && vertical ? scrollBar : 0));
            m_resolution = DesktopTableWidthResolver::resolve(m_columns, options, available);
            horizontal = std::lround(m_resolution.usableWidth) > available;
        }
        // The header is measured again at the new widths. If it needs the same height as assumed,
        // the bars were decided on the right body height and the work is done.
        const int settled = headerRowHeight(m_resolution);
        if (settled == headerRow) {
            break;
        }
        headerRow = settled;
    }
    m_header->setRowHeight(headerRow);
    m_pinnedHeader->setRowHeight(headerRow);
    // The bars are forced on or off rather than left to the views, whose own decision could differ
    // from the widths just resolved.
    m_view->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(!pinned && vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a frame of 1000, a pinned width of 120 and a vertical bar of 12, pinnedArea is 133: the
    // main view gets 867, the border line stands at 867, and the pinned view starts at 868 with a
    // width of 132.
    const int mainWidth = std::max(0, frame.width() - pinnedArea);
    m_view->setGeometry(0, 0, mainWidth, frame.height());
    if (pinned) {
        m_pinnedBorder->setGeometry(mainWidth, 0, 1, frame.height());
        m_pinnedView->setGeometry(mainWidth + 1, 0, std::max(0, pinnedArea - 1), frame.height());
        m_pinnedView->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Rows stay level with the body, whose horizontal bar takes height at the bottom.
        m_pinnedView->setBottomMargin(horizontal ? scrollBar : 0);
    }
    // The sections are sized only now, once both views have their final geometry and m_resolution
    // is settled; the grips then read their places from those sections.
    applySections();
    refreshGrips();
    m_emptyState->setGeometry(0, headerRow + 1, std::max(0, available), DesktopTableEmptyState::boxHeight);
    m_emptyState->raise();
    m_relayouting = false;
}

void DesktopDataTable::rebuildGrips()
{
    QMap<QString, TableColumnResizeHandle *> kept;
    if (m_onWidthsChanged) {
        // The pinned column is left out: it gets no grip and cannot be resized by dragging.
        const qsizetype scrolling = hasPinnedColumn() ? m_columns.size() - 1 : m_columns.size();
        for (qsizetype i = 0; i < scrolling; ++i) {
            const QString &key = m_columns.at(i).key;
            // Widths are reported by key, so a column without a key cannot be resized, and a
            // repeated key gets a single grip.
            if (key.isEmpty() || kept.contains(key)) {
                continue;
            }
            // Grips are kept by key, so a rebuild during a drag never deletes the dragged one.
            TableColumnResizeHandle *grip = m_grips.take(key);
            if (!grip) {
                grip = new TableColumnResizeHandle(key, m_header->viewport());
            }
            kept.insert(key, grip);
        }
    }
    // take() above removed the grips still in use, so those left here have lost their column. They
    // are deleted later, not at once, because this may run from inside one of their own events.
    for (TableColumnResizeHandle *grip : std::as_const(m_grips)) {
        grip->hide();
        grip->deleteLater();
    }
    m_grips = kept;
    // A child made after its parent is already visible stays hidden until it is shown.
    for (TableColumnResizeHandle *grip : std::as_const(m_grips)) {
        grip->show();
    }

    const bool pageBox = m_selection.showsCheckboxes() &&
                         m_selection.mode == DesktopTableSelectionMode::PageMulti &&
                         bool(m_selection.onTogglePage);
    if (pageBox && !m_pageCheckBox) {
        m_pageCheckBox = new DesktopTableCheckBox(m_header->viewport());
        m_pageCheckBox->setObjectName(QStringLiteral("desktop-table-page-checkbox"));
        m_pageCheckBox->setToolTip(QStringLiteral("本页全选"));
        m_pageCheckBox->setAccessibleName(QStringLiteral("本页全选"));
        // Connected once, when the box is made. The handler looks up m_selection at the click, so
        // a new onTogglePage works without connecting again.
        connect(m_pageCheckBox, &QAbstractButton::clicked, this, [this] {
            if (m_selection.onTogglePage) {
                const auto onTogglePage = m_selection.onTogglePage;
                // True asks the owner to tick the whole page, false to untick it. A partly ticked
                // page gives true, so the first click completes it and the next one clears it.
                onTogglePage(pageCheckState() != Qt::Checked);
            }
        });
        m_pageCheckBox->show();
    } else if (!pageBox && m_pageCheckBox) {
        m_pageCheckBox->hide();
        // The owner's callback may change the selection mode during this box's own click, so the
        // box must outlive the current event.
        m_pageCheckBox->deleteLater();
        m_pageCheckBox = nullptr;
    }
    refreshGrips();
    refreshPageCheckBox();
}

void DesktopDataTable::refreshGrips()
{
    if (m_grips.isEmpty()) {
        return;
    }
    const qsizetype scrolling = std::min<qsizetype>(m_resolution.columns.size(), m_columns.size());
    for (qsizetype i = 0; i < scrolling; ++i) {
        const DesktopTableColumn &column = m_columns.at(i);
        TableColumnResizeHandle *grip = m_grips.value(column.key);
        if (!grip) {
            continue;
        }
        // The grip's callback holds its own copy of the key, since m_columns may be replaced while
        // the grip lives on.
        const QString key = column.key;
        grip->setColumn(column.title, m_resolution.columns.at(i), desktopTableColumnFloor(column),
                        [this, key](qreal width) { resizeColumn(key, width); });
    }
    positionHeaderOverlays();
}

// Puts the header controls where their sections now stand, scroll included. It runs after each
// layout and on every horizontal scroll step, so it only moves widgets and measures no text.
void DesktopDataTable::positionHeaderOverlays()
{
    const int height = m_header->rowHeight();
    if (m_pageCheckBox) {
        m_pageCheckBox->setGeometry(m_header->sectionViewportPosition(0), 0,
                                    int(DesktopTableWidthResolver::checkboxWidth), height);
        m_pageCheckBox->raise();
    }
    const qsizetype scrolling = std::min<qsizetype>(m_resolution.columns.size(), m_columns.size());
    for (qsizetype i = 0; i < scrolling; ++i) {
        TableColumnResizeHandle *grip = m_grips.value(m_columns.at(i).key);
        if (!grip) {
            continue;
        }
        const int section = m_model->modelColumnOf(int(i));
        // A section at 200 that is 120 wide ends at 320; the strip lies just inside that end, over
        // its own column.
        const int right = m_header->sectionViewportPosition(section) + m_header->sectionSize(section);
        grip->setGeometry(right - TableColumnResizeHandle::stripWidth, 0, TableColumnResizeHandle::stripWidth,
                          height);
        grip->raise();
    }
}

void DesktopDataTable::refreshEdgeColumns()
{
    // A sideways scroll moves the pixels along; the column at the right edge, elided for the part that
    // was in view, and the one that was there before are painted again for what is in view now.
    const int edge = m_view->viewport()->width() - 1;
    // The index is -1 when the columns end before the right edge; the repaint then starts at the
    // edge itself, unless the earlier edge column lies further left.
    const int crossing = m_header->logicalIndexAt(edge);
    int left = crossing >= 0 ? m_header->sectionViewportPosition(crossing) : edge;
    // The remembered section may no longer exist after the columns have changed.
    if (m_edgeSection >= 0 && m_edgeSection < m_header->count()) {
        left = std::min(left, m_header->sectionViewportPosition(m_edgeSection));
    }
    m_edgeSection = crossing;
    // A section that begins left of the viewport has a negative position. With the edge at 799,
    // the present column at 740 and the former one at 690, the area repainted runs from 690 and is
    // 110 wide.
    left = std::clamp(left, 0, std::max(0, edge));
    m_view->viewport()->update(QRect(left, 0, edge + 1 - left, m_view->viewport()->height()));
    m_header->viewport()->update(QRect(left, 0, edge + 1 - left, m_header->viewport()->height()));
}

// The box follows the rows and the ticked ids but holds no state of its own. It is disabled when
// no row of the page can be ticked, including on an empty page.
void DesktopDataTable::refreshPageCheckBox()
{
    if (!m_pageCheckBox) {
        return;
    }
    bool anySelectable = false;
    for (const DesktopTableRowData &row : m_model->rows()) {
        if (m_selection.selectable(row)) {
            anySelectable = true;
            break;
        }
    }
    m_pageCheckBox->setEnabled(anySelectable);
    m_pageCheckBox->setCheckState(pageCheckState());
}

void DesktopDataTable::refreshEmptyState()
{
    // An empty label turns the empty state off, even when there are no rows.
    m_emptyState->setVisible(m_model->rowCount() == 0 && !m_emptyLabel.isEmpty());
}

DesktopDataTable::WidthMap DesktopDataTable::resizedMap(const QString &key, qreal width) const
{
    // Every keyed scrolling column is frozen at its present width; hidden and pinned entries stay.
    WidthMap map = m_columnWidths;
    const qsizetype scrolling = std::min<qsizetype>(m_resolution.columns.size(), m_columns.size());
    for (qsizetype i = 0; i < scrolling; ++i) {
        const DesktopTableColumn &column = m_columns.at(i);
        if (!column.key.isEmpty()) {
            map.insert(column.key, m_resolution.columns.at(i));
        }
    }
    // Inserted last, so the dragged column's new width replaces the present one stored by the
    // loop. With A at 200 and B at 150, dragging B to 180 gives A 200 and B 180; without A's
    // entry, a flexible A could take a new share of the spare width and shift during the drag.
    map.insert(key, width);
    return map;
}

void DesktopDataTable::resizeColumn(const QString &key, qreal width)
{
    if (!m_onWidthsChanged) {
        return;
    }
    // The new widths are not stored here; columns move once the owner passes the map to
    // setColumnWidths. The local copy keeps the function alive if the owner replaces it during the
    // call.
    const WidthsCallback onChanged = m_onWidthsChanged;
    onChanged(resizedMap(key, width));
}

// Gives a press to whatever control lies under it and returns whether one took it. The expander is
// tested before the cell's own content, so it wins where the two meet. Callbacks run from here may
// replace the rows, and the index must not be used after one of them.
bool DesktopDataTable::pressCell(DesktopTableBodyView *view, const QModelIndex &index, const QPoint &pos)
{
    const int row = index.row();
    switch (m_model->slotOf(index.column())) {
    case DesktopTableModel::Slot::Checkbox:
        if (!view->isPinned() && m_model->canToggle(row)) {
            toggleRow(row);
            return true;
        }
        return false;
    case DesktopTableModel::Slot::Number:
        return false;
    case DesktopTableModel::Slot::Column:
        break;
    }
    if (hitsExpander(view, index, pos)) {
        toggleExpanded(row);
        return true;
    }
    const int columnIndex = m_model->columnOf(index.column());
    const DesktopTableColumn &column = m_model->columns().at(columnIndex);
    // Without a builder the cell is plain text, which has nothing to press.
    if (!column.cellBuilder) {
        return false;
    }
    const DesktopTableCell cell = m_model->cellAt(row, columnIndex);
    const QRect content = m_delegate->cellContent(view->visualRect(index), row, index.column());
    if (cell.kind == DesktopTableCell::Kind::Actions) {
        const int hit = DesktopTableDelegate::actionAt(content, cell.actions.size(), column.textAlign, pos);
        if (hit >= 0 && cell.actions.at(hit).onPressed) {
            const std::function<void()> action = cell.actions.at(hit).onPressed;
            action();
            return true;
        }
    } else if (cell.kind == DesktopTableCell::Kind::Custom && cell.onClickAt) {
        // onClickAt comes before onClick when a cell has both. It gets the position in viewport
        // coordinates along with the content rectangle, while onClick gets it relative to the
        // content's top left: a press at (130, 52) in content starting at (120, 40) arrives as
        // (10, 12).
        return cell.onClickAt(view->viewport(), content, pos);
    } else if (cell.kind == DesktopTableCell::Kind::Custom && cell.onClick) {
        return cell.onClick(pos - content.topLeft(), content.size());
    }
    return false;
}

// Makes the same tests as pressCell but calls no callback, so the two have to be changed together.
// A custom cell answers false even if it has a click handler, because only running the handler
// would tell whether it takes the press.
bool DesktopDataTable::pointsAtControl(DesktopTableBodyView *view, const QModelIndex &index,
                                       const QPoint &pos) const
{
    const int row = index.row();
    const DesktopTableModel::Slot slot = m_model->slotOf(index.column());
    if (slot == DesktopTableModel::Slot::Checkbox) {
        return m_model->canToggle(row);
    }
    if (slot != DesktopTableModel::Slot::Column) {
        return false;
    }
    if (hitsExpander(view, index, pos)) {
        return true;
    }
    const int columnIndex = m_model->columnOf(index.column());
    const DesktopTableColumn &column = m_model->columns().at(columnIndex);
    if (!column.cellBuilder) {
        return false;
    }
    const DesktopTableCell cell = m_model->cellAt(row, columnIndex);
    if (cell.kind != DesktopTableCell::Kind::Actions) {
        return false;
    }
    const QRect content = m_delegate->cellContent(view->visualRect(index), row, index.column());
    const int hit = DesktopTableDelegate::actionAt(content, cell.actions.size(), column.textAlign, pos);
    return hit >= 0 && bool(cell.actions.at(hit).onPressed);
}

void DesktopDataTable::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_onSelect) {
        return;
    }
    // Copies: the owner usually rebuilds the table from inside the callback.
    const DesktopTableRowData data = m_model->rowAt(row);
    const RowCallback onSelect = m_onSelect;
    onSelect(data);
}

// In the checkbox modes the key works from the main view only, where the checkboxes are, and
// leaves rows that cannot be ticked alone. Single mode selects the row from either view.
void DesktopDataTable::spaceOnRow(int row, bool pinned)
{
    switch (m_selection.mode) {
    case DesktopTableSelectionMode::None:
        return;
    case DesktopTableSelectionMode::Single:
        selectRow(row);
        return;
    case DesktopTableSelectionMode::SingleCheckbox:
    case DesktopTableSelectionMode::PageMulti:
    case DesktopTableSelectionMode::CrossPage:
        if (!pinned && m_selection.showsCheckboxes() && m_model->canToggle(row)) {
            toggleRow(row);
        }
        return;
    }
}

// Reports the row and changes no tick itself; the box changes when the owner sends the new ids.
// Whether the row may be ticked is not tested here, so callers ask canToggle first, as pressCell
// and spaceOnRow do. Row and callback are copied for the same reason as in selectRow.
void DesktopDataTable::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_selection.onToggle) {
        return;
    }
    const DesktopTableRowData data = m_model->rowAt(row);
    const auto onToggle = m_selection.onToggle;
    onToggle(data);
}

void DesktopDataTable::toggleExpanded(int row)
{
    // A row without children never reaches the owner, whether the request came from a press or
    // from the keyboard.
    if (row < 0 || row >= m_model->rowCount() || !m_onToggleExpanded ||
        !m_model->rowAt(row).tree.hasChildren()) {
        return;
    }
    const DesktopTableRowData data = m_model->rowAt(row);
    const RowCallback onToggle = m_onToggleExpanded;
    onToggle(data);
}

bool DesktopDataTable::hitsExpander(DesktopTableBodyView *view, const QModelIndex &index,
                                    const QPoint &pos) const
{
    if (m_model->treeColumn() < 0 || m_model->columnOf(index.column()) != m_model->treeColumn()) {
        return false;
    }
    const DesktopTableRowTree &tree = m_model->rowAt(index.row()).tree;
    return tree.hasChildren() &&
           DesktopTableDelegate::expanderRect(DesktopTableDelegate::contentRect(view->visualRect(index)),
                                              tree, m_model->treeLook())
               .adjusted(-2, -2, 2, 2)
               .contains(pos);
}

// Opens or closes the row if that changes something, and otherwise moves the current row. It
// returns true even when there is nowhere to go, as on a top-level row already closed; false means
// that there is no tree or no such row.
bool DesktopDataTable::stepTree(DesktopTableBodyView *view, int row, bool expand)
{
    if (m_model->treeColumn() < 0 || row < 0 || row >= m_model->rowCount()) {
        return false;
    }
    const DesktopTableRowTree tree = m_model->rowAt(row).tree;
    if (tree.hasChildren() && tree.isExpanded() != expand) {
        toggleExpanded(row);
        return true;
    }
    // Otherwise the focus moves as in any tree: right into the first child, left up to the parent.
    int target = -1;
    // Children follow their parent directly in the flat row list, so the first child of an open
    // row is the next row.
    if (expand && tree.isExpanded() && row + 1 < m_model->rowCount()) {
        target = row + 1;
    } else if (!expand && tree.depth > 0) {
        // The parent is the nearest row above with a smaller depth. With depths 0, 1, 2, 2, the
        // search from row 3 passes row 2, which is a sibling, and stops at row 1.
        for (int above = row - 1; above >= 0 && target < 0; --above) {
            if (m_model->rowAt(above).tree.depth < tree.depth) {
                target = above;
            }
        }
    }
    if (target >= 0) {
        const int column = std::max(0, view->currentIndex().column());
        view->selectionModel()->setCurrentIndex(m_model->index(target, column),
                                                QItemSelectionModel::NoUpdate);
        view->scrollTo(view->currentIndex());
    }
    return true;
}

void DesktopDataTable::sortSection(int logicalIndex)
{
    if (m_model->slotOf(logicalIndex) != DesktopTableModel::Slot::Column) {
        return;
    }
    // Copied because sorting may lead the owner to set new columns, which would destroy the
    // function while it runs.
    const std::function<void()> onSort = m_model->columns().at(m_model->columnOf(logicalIndex)).onSort;
    if (onSort) {
        onSort();
    }
}

void DesktopDataTable::openCellMenu(DesktopTableBodyView *view, const QModelIndex &index,
                                    const QPoint &globalPos)
{
    if (m_model->slotOf(index.column()) != DesktopTableModel::Slot::Column) {
        return;
    }
    const int columnIndex = m_model->columnOf(index.column());
    const DesktopTableCell cell = m_model->cellAt(index.row(), columnIndex);
    if (cell.kind != DesktopTableCell::Kind::Text || cell.text.isEmpty()) {
        return;
    }
    // The target is kept by value, with the row's id instead of its index, because rows and
    // columns may change while the menu is open.
    const MenuTarget target{m_model->rowAt(index.row()).id, columnIndex,
                            m_model->columns().at(columnIndex).title, cell.text};
    view->setFocus(Qt::MouseFocusReason);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    delete m_cellMenu;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("desktop-table-cell-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("复制单元格"));
    copy->setObjectName(QStringLiteral("desktop-table-cell-copy"));
    QAction *full = menu->addAction(QStringLiteral("查看完整内容"));
    full->setObjectName(QStringLiteral("desktop-table-cell-view"));
    connect(copy, &QAction::triggered, this,
            [this, target] { chooseCellAction(target, TextCellAction::Copy); });
    connect(full, &QAction::triggered, this,
            [this, target] { chooseCellAction(target, TextCellAction::View); });
    m_cellMenu = menu;
    // popup() returns at once and the table goes on working behind the menu, which is why a choice
    // is checked against the table when it arrives.
    menu->popup(globalPos);
}

bool DesktopDataTable::isStillShown(const MenuTarget &target) const
{
    const int row = m_model->rowOf(target.rowId);
    if (row < 0 || target.columnIndex < 0 || target.columnIndex >= m_model->columns().size()) {
        return false;
    }
    // An index alone could now point at another column after one was added or hidden; comparing
    // the title catches that.
    if (m_model->columns().at(target.columnIndex).title != target.title) {
        return false;
    }
    const DesktopTableCell cell = m_model->cellAt(row, target.columnIndex);
    return cell.kind == DesktopTableCell::Kind::Text && cell.text == target.text;
}

void DesktopDataTable::chooseCellAction(const MenuTarget &target, TextCellAction action)
{
    // A choice that arrives after the cell went away or changed is dropped.
    if (!isStillShown(target)) {
        return;
    }
    if (action == TextCellAction::Copy) {
        QGuiApplication::clipboard()->setText(target.text);
        // Setting the clipboard can run handlers of its change signal, and these may alter the
        // table, so the cell is tested again before success is shown.
        if (isStillShown(target)) {
            DesktopToast::showSuccess(this, QStringLiteral("已复制"));
        }
        return;
    }
    DesktopModalStack *stack = DesktopModalStack::forWindow(this);
    if (!stack) {
        return;
    }
    // Title and text are copied into the builder, so the dialog shows the text as it was when
    // chosen and depends on neither the menu nor the rows.
    const QString title = target.title;
    const QString text = target.text;
    stack->push([title, text](DesktopModalRoute *route) {
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("desktop-table-cell-full-text"));
        // Plain format shows the cell's text as it is; QLabel's automatic detection could treat
        // text containing tags as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setFont(DesktopThemeFonts::font(14));
        auto *dialog = new DesktopDetailDialog(title);
        dialog->setDialogWidth(1000);
        dialog->setDialogHeight(720);
        dialog->setContent(label);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        // The dialog's close callback may run after the route is gone; the guarded pointer is null
        // by then, and the call does nothing.
        QPointer<DesktopModalRoute> guard(route);
        dialog->setOnClose([guard] {
            if (guard) {
                guard->close();
            }
        });
        return dialog;
    });
}

void DesktopDataTable::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The card is painted again under every child that repaints, a scroll bar or a scrolled view.
    // Away from its border and corners it is plain white, which a fill paints for a fraction of the
    // rounded outline's cost.
    const int corner = int(std::ceil(cardRadius)) + 1;
    const int w = width();
    const int h = height();
    const QRegion corners = QRegion(0, 0, corner, corner) + QRegion(w - corner, 0, corner, corner) +
                            QRegion(0, h - corner, corner, corner) +
                            QRegion(w - corner, h - corner, corner, corner);
    // The short way needs both: an area inside the one-pixel border and no contact with a corner
    // square. Anything else draws the whole outline, clipped by Qt to the area being repainted.
    if (rect().adjusted(1, 1, -1, -1).contains(event->rect()) && !event->region().intersects(corners)) {
        for (const QRect &area : event->region()) {
            painter.fillRect(area, DesktopPalette::white);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DesktopTablePalette::grid, 1));
    painter.setBrush(DesktopPalette::white);
    // The half-pixel inset centres the one-pixel pen on whole pixels: at a width of 800 the sides
    // run along 0.5 and 799.5 and fill the first and last pixel columns sharply.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
}

void DesktopDataTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesktopDataTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}
