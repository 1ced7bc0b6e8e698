/*
 * Shows a data table's rows as either the main body or the pinned column, and turns mouse and key
 * input into calls on the owning table, which handles row selection, cell controls, menus and tree
 * steps. The view itself keeps the hovered row, the pressed cell and whether the focus frame may
 * show. Qt's current index marks the focused row and is separate from the selected one. Hover and
 * focus changes go through refreshRow, so they repaint single rows, while painting is shared with
 * the delegate in layers from row fills up to the frame.
 */
#include "kit/table/desktop_table_body_view.h"

#include "kit/table/desktop_table_delegate.h"

#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <cstdlib>

DesktopTableBodyView::DesktopTableBodyView(DesktopDataTable *table, bool pinned, QWidget *parent)
    : QTableView(parent)
    , m_table(table)
    , m_pinned(pinned)
{
    setObjectName(pinned ? QStringLiteral("desktop-table-pinned-body")
                         : QStringLiteral("desktop-table-body"));
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // This also stops Qt from scrolling to each new current cell, so a click on a half-visible row
    // does not make it jump. The navigation keys call scrollTo themselves.
    setAutoScroll(false);
    // Needed for hover: without tracking, move events arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed heights: positions are computed, never measured.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, DesktopTablePalette::row);
    palette.setColor(QPalette::Window, DesktopTablePalette::row);
    setPalette(palette);
    // The paint covers every pixel itself (the rows' fills and the plain rest): Qt's own fill of the
    // whole viewport before each paint would write it twice.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only stores the column; no repaint is requested here.
void DesktopTableBodyView::setLastVisibleColumn(int column)
{
    m_lastVisibleColumn = column;
}

// Keys and Tab focus set m_focusVisible and a mouse press clears it, so the frame follows keyboard
// use.
bool DesktopTableBodyView::focusFrameShown() const
{
    return hasFocus() && m_focusVisible && currentIndex().isValid();
}

// In viewport coordinates and as wide as the viewport. Rows out of range, such as the -1 of an
// invalid index, give an empty rectangle, so refreshRow can take them unchecked.
QRect DesktopTableBodyView::rowRect(int row) const
{
    if (row < 0 || !model() || row >= model()->rowCount()) {
        return {};
    }
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

void DesktopTableBodyView::setBottomMargin(int margin)
{
    // Remembered because updateGeometries has to put it back after each Qt layout.
    m_bottomMargin = margin;
    const QMargins margins = viewportMargins();
    setViewportMargins(margins.left(), margins.top(), margins.right(), margin);
}

void DesktopTableBodyView::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view sets its margins anew on every layout, the bottom one to 0: without ours back,
    // the pinned column's rows would be the height of the body's horizontal bar out of line with the
    // body's at the end of the list.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != m_bottomMargin) {
        setViewportMargins(margins.left(), margins.top(), margins.right(), m_bottomMargin);
    }
}

void DesktopTableBodyView::setTrailingShadow(int width)
{
    if (m_shadow == width) {
        return;
    }
    m_shadow = width;
    viewport()->update();
}

void DesktopTableBodyView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_shadow > 0 && dx != 0) {
        // A sideways blit moved the shadow with the content; paint it where it belongs again.
        const int reach = m_shadow + std::abs(dx);
        // With a shadow of 8 and dx of -30, the old strip now lies between 38 and 30 pixels from
        // the right edge; a reach of 38 covers both it and the strip's proper place.
        viewport()->update(QRect(viewport()->width() - reach, 0, reach, viewport()->height()));
    }
}

void DesktopTableBodyView::setHoverRow(int row)
{
    if (m_hoverRow == row) {
        return;
    }
    // Both the row being left and the one being entered need a repaint, the first to lose its
    // highlight.
    refreshRow(m_hoverRow);
    m_hoverRow = row;
    if (row < 0) {
        m_hoverPoint = QPoint(-1, -1);
    }
    refreshRow(m_hoverRow);
}

// Runs any layout Qt has postponed, then refreshes the geometry, so positions read straight
// afterwards match the current model.
void DesktopTableBodyView::layoutNow()
{
    executeDelayedItemsLayout();
    updateGeometries();
}

void DesktopTableBodyView::refreshRow(int row)
{
    const QRect rect = rowRect(row);
    if (!rect.isEmpty()) {
        viewport()->update(rect);
    }
}

void DesktopTableBodyView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Row focus never scrolls sideways to a column.
    const int horizontal = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

// Left empty so that typing letters does not move the current row.
void DesktopTableBodyView::keyboardSearch(const QString &) {}

// The base handler is not called, so a press neither moves the current index nor selects. A left
// press only records its cell, and the release acts on it.
void DesktopTableBodyView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    event->accept();
    if (m_focusVisible) {
        m_focusVisible = false;
        refreshRow(currentIndex().row());
    }
    if (!index.isValid()) {
        m_pressed = QModelIndex();
        return;
    }
    if (event->button() == Qt::RightButton) {
        m_pressed = QModelIndex();
        m_table->openCellMenu(this, index, event->globalPosition().toPoint());
        return;
    }
    // A persistent index follows its cell if rows are inserted or removed before the release, and
    // becomes invalid if the cell goes away.
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
}

void DesktopTableBodyView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed.isValid()) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const QModelIndex pressed = m_pressed;
    // The press is used up even when the release lands on another cell, which cancels the click.
    m_pressed = QModelIndex();
    if (!index.isValid() || index != pressed) {
        return;
    }
    // A true result ends the click here: the row is neither focused nor selected.
    if (m_table->pressCell(this, index, event->position().toPoint())) {
        return;
    }
    const int row = index.row();
    setFocus(Qt::MouseFocusReason);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_table->selectRow(row);
}

void DesktopTableBodyView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press; treating it as a press lets the second
    // release count as a click too.
    mousePressEvent(event);
}

void DesktopTableBodyView::mouseMoveEvent(QMouseEvent *event)
{
    updateHover(event->position().toPoint());
    event->accept();
}

void DesktopTableBodyView::updateHover(const QPoint &pos)
{
    // rowAt looks only at the height, and a drag with a button held reports points outside the
    // viewport, hence the bounds test first.
    const int row = viewport()->rect().contains(pos) ? rowAt(pos.y()) : -1;
    if (row != m_hoverRow) {
        setHoverRow(row);
    }
    m_hoverPoint = row >= 0 ? pos : QPoint(-1, -1);
    if (row >= 0) {
        // Icon actions light up under the pointer; only this row repaints.
        refreshRow(row);
    }
    const QModelIndex index = indexAt(pos);
    const bool pointing = index.isValid() && m_table->pointsAtControl(this, index, pos);
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DesktopTableBodyView::keyPressEvent(QKeyEvent *event)
{
    if (!m_focusVisible) {
        m_focusVisible = true;
        refreshRow(currentIndex().row());
    }
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (current.isValid()) {
            m_table->selectRow(current.row());
        }
        return;
    case Qt::Key_Space:
        event->accept();
        if (current.isValid()) {
            m_table->spaceOnRow(current.row(), m_pinned);
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The base class moves the current index through moveCursor.
        QTableView::keyPressEvent(event);
        if (currentIndex().isValid()) {
            scrollTo(currentIndex());
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        event->accept();
        if (current.isValid()) {
            m_table->stepTree(this, current.row(), event->key() == Qt::Key_Right);
        }
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void DesktopTableBodyView::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_focusVisible = true;
    }
    QTableView::focusInEvent(event);
    refreshRow(currentIndex().row());
}

void DesktopTableBodyView::focusOutEvent(QFocusEvent *event)
{
    // m_focusVisible stays set, since focusFrameShown also asks for focus; the frame can return
    // when focus does.
    QTableView::focusOutEvent(event);
    refreshRow(currentIndex().row());
}

void DesktopTableBodyView::contextMenuEvent(QContextMenuEvent *event)
{
    // The secondary press already opened the cell menu.
    event->accept();
}

bool DesktopTableBodyView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // No move event follows once the pointer has left, so the highlight must be cleared here.
        setHoverRow(-1);
        viewport()->unsetCursor();
    }
    return QTableView::viewportEvent(event);
}

void DesktopTableBodyView::paintEvent(QPaintEvent *event)
{
    auto *delegate = qobject_cast<DesktopTableDelegate *>(itemDelegate());
    const QRect exposed = event->region().boundingRect();
    const int rows = model() ? model()->rowCount() : 0;
    int firstRow = rowAt(exposed.top());
    int lastRow = rowAt(exposed.bottom());
    if (firstRow < 0 && rows > 0 && exposed.top() < 0) {
        firstRow = 0;
    }
    // The exposed area may end below the last row. With 5 rows of 40 pixels and an area from 150
    // to 300, rowAt gives 3 and -1, so rows 3 to 4 are painted.
    if (lastRow < 0) {
        lastRow = rows - 1;
    }
    const bool rowsShown = delegate && firstRow >= 0 && lastRow >= firstRow;
    {
        // The inner scope ends this painter before the base class opens its own, as a device takes
        // only one active painter at a time.
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        const QRect rows =
            rowsShown ? delegate->paintRowBackgrounds(painter, *this, firstRow, lastRow) : QRect();
        for (const QRect &rest : event->region().subtracted(rows)) {
            painter.fillRect(rest, palette().color(QPalette::Base));
        }
    }
    QTableView::paintEvent(event);
    if (rowsShown) {
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        // Drawn after the cells so that their content cannot cover the lines.
        delegate->paintGrid(painter, *this, firstRow, lastRow);
    }
    if (m_shadow > 0) {
        const QRect strip(viewport()->width() - m_shadow, 0, m_shadow, viewport()->height());
        if (event->region().intersects(strip)) {
            QPainter painter(viewport());
            QLinearGradient gradient(strip.left(), 0, strip.right() + 1, 0);
            gradient.setColorAt(0, QColor(15, 23, 42, 0));
            gradient.setColorAt(1, QColor(15, 23, 42, 18));
            // In bands: Qt hands a gradient fill of 96 lines or more to its thread pool, and waking
            // those threads for a strip this narrow cost more than the whole strip.
            constexpr int band = 64;
            for (int y = strip.top(); y <= strip.bottom(); y += band) {
                // A strip 150 pixels high is filled in bands of 64, 64 and 22. The gradient runs
                // only sideways, so the joins do not show.
                painter.fillRect(
                    QRect(strip.left(), y, strip.width(), std::min(band, strip.bottom() + 1 - y)), gradient);
            }
        }
    }
    if (!focusFrameShown()) {
        return;
    }
    const int row = currentIndex().row();
    // The frame surrounds the whole row, not one cell, and is cut to the visible part when
    // scrolled sideways.
    const QRect content(-horizontalOffset(), rowViewportPosition(row), horizontalHeader()->length(),
                        rowHeight(row));
    const QRect frame = content.intersected(viewport()->rect());
    if (frame.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(QPen(DesktopTablePalette::accent, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is reduced
    // to keep the right and bottom edges visible.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void DesktopTableBodyView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The frame spans the full row, so both rows are repainted whole rather than just the two
    // cells.
    refreshRow(previous.row());
    refreshRow(current.row());
}

QModelIndex DesktopTableBodyView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    switch (action) {
    case MoveLeft:
    case MoveRight:
        return currentIndex();
    case MoveNext:
    case MovePrevious:
        // When the view gains focus without a current index, Qt asks for MoveNext to find a first
        // cell, so that case goes to the base class.
        return currentIndex().isValid() ? currentIndex() : QTableView::moveCursor(action, modifiers);
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}
