#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <utility>

// One data column of a list with the text of its cell in a row, so that a list writes each column
// once: its spec for the page and its cell for the rows.
template <typename Row>
struct DesktopListColumnOf
{
    DesktopListColumnSpec spec;
    std::function<QString(const Row &row)> cell;
};

// The data columns of a list in table order, each with its cell accessor: the page's column specs and
// the table rows of a page of records come from the same table.
template <typename Row>
class DesktopListColumnTable final
{
public:
    DesktopListColumnTable() = default;
    explicit DesktopListColumnTable(QList<DesktopListColumnOf<Row>> columns)
        : m_columns(std::move(columns))
    {}

    // The table without the columns of `keys` (those a policy does not offer).
    DesktopListColumnTable without(const QStringList &keys) const
    {
        QList<DesktopListColumnOf<Row>> kept = m_columns;
        kept.removeIf(
            [&keys](const DesktopListColumnOf<Row> &column) { return keys.contains(column.spec.key); });
        return DesktopListColumnTable(std::move(kept));
    }

    QList<DesktopListColumnSpec> specs() const
    {
        QList<DesktopListColumnSpec> specs;
        specs.reserve(m_columns.size());
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            specs.append(column.spec);
        }
        return specs;
    }

    QStringList keys() const
    {
        QStringList keys;
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            keys.append(column.spec.key);
        }
        return keys;
    }

    // The table rows of a page: one cell per column, then an empty one for the actions; each row
    // identified by `idOf` and spoken by `nameOf`.
    template <typename IdOf, typename NameOf>
    QList<DesktopTableRowData> rowsOf(const QList<Row> &rows, IdOf idOf, NameOf nameOf) const
    {
        QList<DesktopTableRowData> result;
        result.reserve(rows.size());
        for (const Row &row : rows) {
            QStringList cells;
            cells.reserve(m_columns.size() + 1);
            for (const DesktopListColumnOf<Row> &column : m_columns) {
                cells.append(column.cell(row));
            }
            cells.append(QString());
            result.append({idOf(row), cells, nameOf(row)});
        }
        return result;
    }

private:
    QList<DesktopListColumnOf<Row>> m_columns;
};
