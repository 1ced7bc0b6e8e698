#pragma once

#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <utility>

// The table rows of records: each row's id, cells and spoken name read from its record (members or
// calls).
template <typename Record, typename IdOf, typename CellsOf, typename NameOf>
QList<DesktopTableRowData> desktopTableRowsOf(const QList<Record> &records, IdOf idOf, CellsOf cellsOf,
                                              NameOf nameOf)
{
    QList<DesktopTableRowData> rows;
    rows.reserve(records.size());
    for (const Record &record : records) {
        rows.append({std::invoke(idOf, record), std::invoke(cellsOf, record), std::invoke(nameOf, record)});
    }
    return rows;
}

// Rows of cell texts alone (a dialog's read-only lines), identified by their position after `prefix`
// and spoken by nothing.
inline QList<DesktopTableRowData> desktopTableRowsAt(const QString &prefix, const QList<QStringList> &cells)
{
    QList<DesktopTableRowData> rows;
    rows.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        rows.append({prefix + QString::number(i), cells[i], QString()});
    }
    return rows;
}

// One column of a data table beside the text of its cell in a record.
template <typename Record>
struct DesktopTableColumnOf
{
    DesktopTableColumn column;
    std::function<QString(const Record &record)> cell;
};

// The columns of a data table outside a list page (a picker's, a dialog's) in order, each with its
// cell, so that a table writes each column once: the table's columns and every row's cells come from
// here.
template <typename Record>
class DesktopTableColumnsOf final
{
public:
    explicit DesktopTableColumnsOf(QList<DesktopTableColumnOf<Record>> columns)
        : m_columns(std::move(columns))
    {}

    QList<DesktopTableColumn> columns() const
    {
        QList<DesktopTableColumn> columns;
        columns.reserve(m_columns.size());
        for (const DesktopTableColumnOf<Record> &column : m_columns) {
            columns.append(column.column);
        }
        return columns;
    }

    QStringList cellsOf(const Record &record) const
    {
        QStringList cells;
        cells.reserve(m_columns.size());
        for (const DesktopTableColumnOf<Record> &column : m_columns) {
            cells.append(column.cell(record));
        }
        return cells;
    }

    template <typename IdOf, typename NameOf>
    QList<DesktopTableRowData> rowsOf(const QList<Record> &records, IdOf idOf, NameOf nameOf) const
    {
        return desktopTableRowsOf(
            records, idOf, [this](const Record &record) { return cellsOf(record); }, nameOf);
    }

private:
    QList<DesktopTableColumnOf<Record>> m_columns;
};
