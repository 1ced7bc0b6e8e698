#pragma once

#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <optional>

// The one model behind every data table: a page of row structs with their precomputed texts, an id map,
// and the painted state (current row, checked ids). Model columns are the leading slots (checkbox, row
// number) followed by the table's columns; the pinned column is the last one.
class DesktopTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTableModel)

public:
    enum Role
    {
        RowIdRole = Qt::UserRole,
        // "desktop-table-row-" followed by the row id.
        RowKeyRole,
    };
    enum class Slot
    {
        Checkbox,
        Number,
        Column
    };

    explicit DesktopTableModel(QObject *parent = nullptr);

    static QString rowKey(const QString &id);

    // Resets the model only when the number or kind of columns changes; new definitions of the same
    // columns (another sort arrow, say) only repaint. True when it reset.
    bool setStructure(bool checkbox, bool numbers, const QList<DesktopTableColumn> &columns);
    // Keeps the model when the same ids come back in the same order (only changed rows are announced),
    // else resets it.
    void setRows(QList<DesktopTableRowData> rows);
    const QList<DesktopTableRowData> &rows() const { return m_rows; }
    const DesktopTableRowData &rowAt(int row) const { return m_rows.at(row); }
    // The row of an id, -1 when absent; a repeated id keeps its last row.
    int rowOf(const QString &id) const;

    const QList<DesktopTableColumn> &columns() const { return m_columns; }
    int leadingCount() const { return m_leading; }
    bool hasCheckboxSlot() const { return m_checkbox; }
    bool hasNumberSlot() const { return m_numbers; }
    Slot slotOf(int modelColumn) const;
    // The index into columns() of a model column, -1 for a leading slot.
    int columnOf(int modelColumn) const { return modelColumn - m_leading; }
    int modelColumnOf(int columnIndex) const { return columnIndex + m_leading; }
    // The index into a row's cells that a column shows.
    int cellIndexOf(int columnIndex) const;
    QString cellText(int row, int columnIndex) const;
    // The builder's cell, else the default text cell.
    DesktopTableCell cellAt(int row, int columnIndex) const;

    // The column (an index into columns()) that shows each row's depth and expander; -1 in a flat list.
    void setTreeColumn(int columnIndex);
    int treeColumn() const { return m_treeColumn; }
    void setTreeLook(DesktopTableTreeLook look);
    const DesktopTableTreeLook &treeLook() const { return m_treeLook; }

    void setRowNumberStart(std::optional<qint64> start);
    std::optional<qint64> rowNumberStart() const { return m_rowNumberStart; }
    QString rowNumberText(int row) const;

    void setSelectedId(const std::optional<QString> &id);
    const std::optional<QString> &selectedId() const { return m_selectedId; }
    bool isCurrent(int row) const;

    // Announces only the rows whose checked state changed.
    void setCheckedIds(const QSet<QString> &ids);
    const QSet<QString> &checkedIds() const { return m_checked; }
    // The predicate and the toggle flag can change what every checkbox shows: all rows are announced.
    void setCheckRules(std::function<bool(const DesktopTableRowData &)> isSelectable, bool togglable);
    bool isChecked(int row) const;
    bool isSelectable(int row) const;
    bool canToggle(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void announceRows(QList<int> rows, int firstColumn, int lastColumn);
    void rebuildIndex();

    QList<DesktopTableColumn> m_columns;
    QList<DesktopTableRowData> m_rows;
    QHash<QString, int> m_rowById;
    bool m_checkbox = false;
    bool m_numbers = false;
    int m_leading = 0;
    int m_treeColumn = -1;
    DesktopTableTreeLook m_treeLook;
    std::optional<qint64> m_rowNumberStart;
    std::optional<QString> m_selectedId;
    QSet<QString> m_checked;
    std::function<bool(const DesktopTableRowData &)> m_isSelectable;
    bool m_togglable = false;
};
