#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>
#include <utility>

// One data column of a list as everything below the screen knows it: its key, its title (the table's
// header and the workbook's), the text of its cell in a row, the name it is sorted by, and the
// workbook's cell where that differs from the screen's. The kit's column tables hold one beside the
// column's screen spec.
template <typename Row>
struct DesktopListColumn
{
    using Cell = std::function<QString(const Row &row)>;

    QString key;
    QString title;
    Cell cell;
    // Empty: sorted by the key (when sorted at all).
    QString sortName = {};
    bool sorted = true;
    // None: the workbook writes the screen's text.
    Cell exportCell = {};
    // False: shown on screen only, the workbook has no such column.
    bool exported = true;
    // The workbook's header where it is not the title.
    QString exportTitle = {};
    // What the screen shows for an empty cell ("-", say); the workbook writes the cell as it is.
    QString blank = {};
    // A cell of blanks only counts as empty too.
    bool blankCountsSpaces = false;

    QString sortKey() const { return sortName.isEmpty() ? key : sortName; }
    QString exportedTitle() const { return exportTitle.isEmpty() ? title : exportTitle; }
    QString exportedCellOf(const Row &row) const { return exportCell ? exportCell(row) : cell(row); }
    // Whether the screen shows the blank mark for this text.
    bool showsBlankFor(const QString &text) const
    {
        return !blank.isEmpty() && (blankCountsSpaces ? text.trimmed().isEmpty() : text.isEmpty());
    }
    QString shownCellOf(const Row &row) const
    {
        QString text = cell(row);
        return showsBlankFor(text) ? blank : text;
    }
};

// The data columns of a list in table order: the one declaration that the table, the sort rule and the
// workbook's headers and cells are read from.
template <typename Row>
class DesktopListColumns final
{
public:
    DesktopListColumns() = default;
    explicit DesktopListColumns(QList<DesktopListColumn<Row>> columns)
        : m_columns(std::move(columns))
    {
        indexExport();
    }

    // The same whose workbook has the columns of `order` in that order, among them `workbookOnly`,
    // columns the screen does not show; a column `order` does not name is not exported.
    DesktopListColumns exportedAs(QStringList order, QList<DesktopListColumn<Row>> workbookOnly = {}) const
    {
        DesktopListColumns columns = *this;
        columns.m_exportOrder = std::move(order);
        columns.m_workbookOnly = std::move(workbookOnly);
        columns.m_ordersExport = true;
        columns.indexExport();
        return columns;
    }

    const QList<DesktopListColumn<Row>> &all() const { return m_columns; }

    // The columns without those of `keys` (those a policy does not offer).
    DesktopListColumns without(const QStringList &keys) const
    {
        DesktopListColumns kept = *this;
        kept.m_columns.removeIf(
            [&keys](const DesktopListColumn<Row> &column) { return keys.contains(column.key); });
        kept.m_workbookOnly.removeIf(
            [&keys](const DesktopListColumn<Row> &column) { return keys.contains(column.key); });
        kept.indexExport();
        return kept;
    }

    QStringList keys() const
    {
        QStringList keys;
        for (const DesktopListColumn<Row> &column : m_columns) {
            keys.append(column.key);
        }
        return keys;
    }

    // The names the list may be sorted by, in table order: the sort rule's columns.
    QStringList sortNames() const
    {
        QStringList names;
        for (const DesktopListColumn<Row> &column : m_columns) {
            if (column.sorted) {
                names.append(column.sortKey());
            }
        }
        return names;
    }

    // The screen's texts of a row, in table order.
    QStringList cellsOf(const Row &row) const
    {
        QStringList cells;
        cells.reserve(m_columns.size());
        for (const DesktopListColumn<Row> &column : m_columns) {
            cells.append(column.shownCellOf(row));
        }
        return cells;
    }

    // The screen's text of the column of `key`; empty for a key that is no column.
    QString cellOf(const Row &row, const QString &key) const
    {
        for (const DesktopListColumn<Row> &column : m_columns) {
            if (column.key == key) {
                return column.shownCellOf(row);
            }
        }
        return {};
    }

    // The workbook's columns in its order: the exported ones in table order, or those the workbook's
    // order names.
    QList<DesktopListColumn<Row>> exportedColumns() const
    {
        QList<DesktopListColumn<Row>> exported;
        exported.reserve(m_exportIndices.size());
        for (const qsizetype index : m_exportIndices) {
            exported.append(exportedAt(index));
        }
        return exported;
    }

    // The workbook's header row.
    QStringList exportHeaders() const
    {
        QStringList headers;
        headers.reserve(m_exportIndices.size());
        for (const qsizetype index : m_exportIndices) {
            headers.append(exportedAt(index).exportedTitle());
        }
        return headers;
    }

    // The workbook's row of a row: each exported column's own cell, else the screen's text (an empty
    // one left empty). Made for every row of an export: the columns are read where they stand.
    QStringList exportCellsOf(const Row &row) const
    {
        QStringList cells;
        cells.reserve(m_exportIndices.size());
        for (const qsizetype index : m_exportIndices) {
            cells.append(exportedAt(index).exportedCellOf(row));
        }
        return cells;
    }

    // The keys of the workbook's columns whose cell or header is its own: a cell of its own, another
    // title, or a column the screen does not show.
    QStringList ownExportCells() const
    {
        QStringList keys;
        for (const DesktopListColumn<Row> &column : exportedColumns()) {
            const bool onScreen = std::any_of(
                m_columns.cbegin(), m_columns.cend(),
                [&column](const DesktopListColumn<Row> &shown) { return shown.key == column.key; });
            if (column.exportCell || !column.exportTitle.isEmpty() || !onScreen) {
                keys.append(column.key);
            }
        }
        return keys;
    }

private:
    // Where each of the workbook's columns stands, in its order: below m_columns.size() in m_columns,
    // else in m_workbookOnly. Found once per change of the columns rather than once per exported row.
    void indexExport()
    {
        m_exportIndices.clear();
        if (!m_ordersExport) {
            for (qsizetype at = 0; at < m_columns.size(); ++at) {
                if (m_columns.at(at).exported) {
                    m_exportIndices.append(at);
                }
            }
            return;
        }
        for (const QString &key : std::as_const(m_exportOrder)) {
            for (qsizetype at = 0; at < m_columns.size(); ++at) {
                if (m_columns.at(at).key == key && m_columns.at(at).exported) {
                    m_exportIndices.append(at);
                }
            }
            for (qsizetype at = 0; at < m_workbookOnly.size(); ++at) {
                if (m_workbookOnly.at(at).key == key && m_workbookOnly.at(at).exported) {
                    m_exportIndices.append(m_columns.size() + at);
                }
            }
        }
    }
    const DesktopListColumn<Row> &exportedAt(qsizetype index) const
    {
        return index < m_columns.size() ? m_columns.at(index) : m_workbookOnly.at(index - m_columns.size());
    }

    QList<DesktopListColumn<Row>> m_columns;
    QStringList m_exportOrder;
    QList<DesktopListColumn<Row>> m_workbookOnly;
    bool m_ordersExport = false;
    QList<qsizetype> m_exportIndices;
};
