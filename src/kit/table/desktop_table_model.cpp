/*
 * Serves a page of rows to Qt views and keeps the current row, checked ids, tree column and row
 * number start beside it. Setters compare new state with old and emit dataChanged for the affected
 * cells, while a change of column layout or of the row id sequence resets the model. Selection and
 * checks are stored by id, so they outlive a reset and are matched to rows through the id map or
 * the row's own id. Model columns are offset from table columns by the leading slots, which slotOf
 * and columnOf translate.
 */
#include "kit/table/desktop_table_model.h"

#include <algorithm>

DesktopTableModel::DesktopTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

QString DesktopTableModel::rowKey(const QString &id)
{
    return QStringLiteral("desktop-table-row-") + id;
}

bool DesktopTableModel::setStructure(bool checkbox, bool numbers, const QList<DesktopTableColumn> &columns)
{
    if (checkbox == m_checkbox && numbers == m_numbers && columns.size() == m_columns.size()) {
        // The shape is unchanged, so views keep their indexes and the new titles, builders and
        // sort state only need a repaint.
        m_columns = columns;
        const int last = columnCount() - 1;
        if (last >= 0) {
            emit headerDataChanged(Qt::Horizontal, 0, last);
            if (!m_rows.isEmpty()) {
                emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, last));
            }
        }
        return false;
    }
    beginResetModel();
    m_checkbox = checkbox;
    m_numbers = numbers;
    // This offset maps table columns to model columns: with checkbox and numbers on, it is 2, so
    // table column 0 is model column 2 and five table columns give a columnCount of 7.
    m_leading = (checkbox ? 1 : 0) + (numbers ? 1 : 0);
    m_columns = columns;
    endResetModel();
    return true;
}

void DesktopTableModel::setRows(QList<DesktopTableRowData> rows)
{
    bool sameIds = rows.size() == m_rows.size();
    // The loop stops at the first differing id, and a size mismatch skips it altogether, so both
    // lists can be read at the same index.
    for (qsizetype i = 0; sameIds && i < rows.size(); ++i) {
        sameIds = rows.at(i).id == m_rows.at(i).id;
    }
    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(rows);
        // The map is rebuilt before endResetModel, because views react to that signal and may call
        // rowOf at once.
        rebuildIndex();
        endResetModel();
        return;
    }
    // The ids and their order are the same here, so the id map stays valid. Differences must be
    // collected before the move below overwrites the old rows.
    QList<int> changed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DesktopTableRowData &next = rows.at(i);
        const DesktopTableRowData &previous = m_rows.at(i);
        if (next.cells != previous.cells || next.semanticLabel != previous.semanticLabel ||
            next.tree != previous.tree) {
            changed.append(int(i));
        }
    }
    m_rows = std::move(rows);
    announceRows(changed, 0, columnCount() - 1);
}

void DesktopTableModel::rebuildIndex()
{
    m_rowById.clear();
    m_rowById.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rowById.insert(m_rows.at(i).id, int(i));
    }
}

int DesktopTableModel::rowOf(const QString &id) const
{
    return m_rowById.value(id, -1);
}

DesktopTableModel::Slot DesktopTableModel::slotOf(int modelColumn) const
{
    if (m_checkbox && modelColumn == 0) {
        return Slot::Checkbox;
    }
    // The number slot comes second behind a checkbox and first without one.
    if (m_numbers && modelColumn == (m_checkbox ? 1 : 0)) {
        return Slot::Number;
    }
    return Slot::Column;
}

int DesktopTableModel::cellIndexOf(int columnIndex) const
{
    if (columnIndex < 0 || columnIndex >= m_columns.size()) {
        return -1;
    }
    // A column without an explicit cellIndex shows the cell at its own position, so column 2 reads
    // cell 2 unless it names another.
    return m_columns.at(columnIndex).cellIndex.value_or(columnIndex);
}

QString DesktopTableModel::cellText(int row, int columnIndex) const
{
    if (row < 0 || row >= m_rows.size()) {
        return {};
    }
    // Rows with fewer cells than columns show empty cells.
    return m_rows.at(row).cells.value(cellIndexOf(columnIndex));
}

DesktopTableCell DesktopTableModel::cellAt(int row, int columnIndex) const
{
    if (row >= 0 && row < m_rows.size() && columnIndex >= 0 && columnIndex < m_columns.size()) {
        const DesktopTableColumn &column = m_columns.at(columnIndex);
        if (column.cellBuilder) {
            // A builder may decline a row by returning an empty optional, and the cell then falls
            // back to plain text, as it does for an index out of range, where the text is empty.
            if (std::optional<DesktopTableCell> built =
                    column.cellBuilder(m_rows.at(row), cellIndexOf(columnIndex))) {
                return std::move(*built);
            }
        }
    }
    DesktopTableCell cell;
    cell.text = cellText(row, columnIndex);
    return cell;
}

void DesktopTableModel::setTreeLook(DesktopTableTreeLook look)
{
    m_treeLook = std::move(look);
    // Without a tree column the look affects no cell, so it is stored without a notice.
    if (!m_rows.isEmpty() && columnCount() > 0 && m_treeColumn >= 0) {
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    }
}

void DesktopTableModel::setTreeColumn(int columnIndex)
{
    if (m_treeColumn == columnIndex) {
        return;
    }
    m_treeColumn = columnIndex;
    if (!m_rows.isEmpty() && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
    }
}

void DesktopTableModel::setRowNumberStart(std::optional<qint64> start)
{
    if (m_rowNumberStart == start) {
        return;
    }
    // The start is kept even while the number slot is off, so it applies as soon as setStructure
    // turns the slot on.
    m_rowNumberStart = start;
    if (m_numbers && !m_rows.isEmpty()) {
        const int column = m_checkbox ? 1 : 0;
        emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column), {Qt::DisplayRole});
    }
}

QString DesktopTableModel::rowNumberText(int row) const
{
    // With a start of 41, row 0 shows 41 and row 9 shows 50; without a start, numbering begins at
    // 1.
    return QString::number(m_rowNumberStart.value_or(1) + row);
}

void DesktopTableModel::setSelectedId(const std::optional<QString> &id)
{
    if (m_selectedId == id) {
        return;
    }
    // Both the row losing the mark and the row gaining it need a repaint. An id that is not on
    // this page yields -1, which announceRows drops.
    QList<int> changed;
    if (m_selectedId) {
        changed.append(rowOf(*m_selectedId));
    }
    m_selectedId = id;
    if (m_selectedId) {
        changed.append(rowOf(*m_selectedId));
    }
    announceRows(changed, 0, columnCount() - 1);
}

bool DesktopTableModel::isCurrent(int row) const
{
    return m_selectedId && m_rows.at(row).id == *m_selectedId;
}

void DesktopTableModel::setCheckedIds(const QSet<QString> &ids)
{
    if (ids == m_checked) {
        return;
    }
    QList<int> changed;
    if (m_checkbox) {
        // Only ids in exactly one of the two sets matter: going from {a, b} to {b, c} announces
        // the rows of c and a, but not b.
        for (const QString &id : ids) {
            if (!m_checked.contains(id)) {
                changed.append(rowOf(id));
            }
        }
        for (const QString &id : std::as_const(m_checked)) {
            if (!ids.contains(id)) {
                changed.append(rowOf(id));
            }
        }
    }
    m_checked = ids;
    announceRows(changed, 0, 0);
}

void DesktopTableModel::setCheckRules(std::function<bool(const DesktopTableRowData &)> isSelectable,
                                      bool togglable)
{
    // Two std::function objects cannot be compared, so a predicate on either side counts as a
    // change. This must be worked out before the old predicate is replaced.
    const bool hadRules = bool(m_isSelectable) || bool(isSelectable) || m_togglable != togglable;
    m_isSelectable = std::move(isSelectable);
    m_togglable = togglable;
    if (hadRules && m_checkbox && !m_rows.isEmpty()) {
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
    }
}

bool DesktopTableModel::isChecked(int row) const
{
    return m_checked.contains(m_rows.at(row).id);
}

// Without a predicate every row is selectable. The row must be in range, since it is read without
// a check.
bool DesktopTableModel::isSelectable(int row) const
{
    return !m_isSelectable || m_isSelectable(m_rows.at(row));
}

bool DesktopTableModel::canToggle(int row) const
{
    return m_togglable && isSelectable(row);
}

void DesktopTableModel::announceRows(QList<int> rows, int firstColumn, int lastColumn)
{
    // With no columns the callers pass a last column of -1, and there is no cell to name.
    if (lastColumn < firstColumn) {
        return;
    }
    // Sorting puts repeated rows side by side, which std::unique needs to drop them.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One notice per row: a view repaints exactly the rows named, never the span between them.
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_rows.size()) {
            emit dataChanged(index(row, firstColumn), index(row, lastColumn));
        }
    }
}

int DesktopTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table model.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DesktopTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_leading + int(m_columns.size());
}

QVariant DesktopTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const DesktopTableRowData &row = m_rows.at(index.row());
    switch (role) {
    // The id, key and accessible text belong to the row, so they are the same in whichever column
    // they are asked for.
    case RowIdRole:
        return row.id;
    case RowKeyRole:
        return rowKey(row.id);
    case Qt::AccessibleTextRole:
        return row.semanticLabel;
    case Qt::DisplayRole:
        switch (slotOf(index.column())) {
        case Slot::Checkbox:
            return {};
        case Slot::Number:
            return rowNumberText(index.row());
        case Slot::Column:
            return cellText(index.row(), columnOf(index.column()));
        }
        return {};
    case Qt::CheckStateRole:
        if (slotOf(index.column()) == Slot::Checkbox) {
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    default:
        return {};
    }
}

QVariant DesktopTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    if (role == Qt::AccessibleTextRole && slotOf(section) == Slot::Column) {
        // A sortable header is announced by what a click does.
        const DesktopTableColumn &column = m_columns.at(columnOf(section));
        return column.onSort ? QStringLiteral("按") + column.title + QStringLiteral("排序") : column.title;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (slotOf(section)) {
    case Slot::Checkbox:
        return QString();
    case Slot::Number:
        return QStringLiteral("序号");
    case Slot::Column:
        return m_columns.at(columnOf(section)).title;
    }
    return {};
}

Qt::ItemFlags DesktopTableModel::flags(const QModelIndex &index) const
{
    // Items are enabled but not selectable, so Qt's own selection stays out of the way of the
    // current row and checks kept here.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
