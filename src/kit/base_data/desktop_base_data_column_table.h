#pragma once

#include "core/list/desktop_list_columns.h"
#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/table/desktop_table_columns_of.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <utility>

// One data column of a base-data page: the core column (key, title, cell, sort, the workbook's cell,
// title or absence), which the sort and the workbook read, beside its screen spec (width, flex, tag
// tone, accent). The spec the page reads takes its key, title and sort column from the core column.
template <typename Row>
struct DesktopBaseDataColumnOf
{
    using Cell = typename DesktopListColumn<Row>::Cell;

    DesktopListColumn<Row> core;
    // How the screen draws the column; its key, title and sort column are the core column's.
    DesktopBaseDataColumnSpec spec;

    // The spec the page reads: the screen spec under the core column's key, title and sort column
    // (none when the column does not sort).
    DesktopBaseDataColumnSpec shownSpec() const
    {
        // Written on the spec they would be lost: the core column alone has them.
        Q_ASSERT(spec.key.isEmpty() && spec.title.isEmpty() && spec.sortColumn.isEmpty());
        DesktopBaseDataColumnSpec shown = spec;
        shown.key = core.key;
        shown.title = core.title;
        shown.sortColumn = core.sorted ? core.sortKey() : QString();
        return shown;
    }

    // The column of `spec`'s key, title and sort column (sorted when it names one), its cell `cell`.
    static DesktopBaseDataColumnOf of(DesktopBaseDataColumnSpec spec, Cell cell)
    {
        DesktopBaseDataColumnOf column;
        column.core.key = std::exchange(spec.key, QString());
        column.core.title = std::exchange(spec.title, QString());
        column.core.sorted = !spec.sortColumn.isEmpty();
        column.core.sortName = std::exchange(spec.sortColumn, QString());
        column.core.cell = std::move(cell);
        column.spec = std::move(spec);
        return column;
    }
    // The same of a text member of the record, shown as it is.
    static DesktopBaseDataColumnOf of(DesktopBaseDataColumnSpec spec, QString Row::*member)
    {
        return of(std::move(spec), [member](const Row &row) { return row.*member; });
    }

    // The workbook's cell of a record where it is not the screen's text (a blank code left blank).
    DesktopBaseDataColumnOf exportedAs(Cell cell) &&
    {
        core.exportCell = std::move(cell);
        return std::move(*this);
    }
    // A blank text shows `dash` on screen; the workbook writes the text as it is.
    DesktopBaseDataColumnOf dashedWhenBlank(QString dash = QStringLiteral("—")) &&
    {
        if (!core.exportCell) {
            core.exportCell = core.cell;
        }
        core.cell = [shown = std::move(core.cell), dash = std::move(dash)](const Row &row) {
            const QString text = shown(row);
            return text.trimmed().isEmpty() ? dash : text;
        };
        return std::move(*this);
    }
    // Shown on screen only: the workbook has no such column.
    DesktopBaseDataColumnOf notExported() &&
    {
        core.exported = false;
        return std::move(*this);
    }
    // The workbook's header where it is not the title.
    DesktopBaseDataColumnOf exportTitled(QString title) &&
    {
        core.exportTitle = std::move(title);
        return std::move(*this);
    }
    // The record's name, in the accent colour.
    DesktopBaseDataColumnOf emphasized() &&
    {
        spec.emphasized = true;
        return std::move(*this);
    }
    // The cell's text as a tag of the tone `tone` gives for it.
    DesktopBaseDataColumnOf tagged(std::function<DesktopTagTone(const QString &label)> tone) &&
    {
        spec.tagTone = std::move(tone);
        return std::move(*this);
    }
};

// The data columns of a base-data page in table order: the definition's column specs and rows, and
// the sort names and the workbook's headers and cells, all from the same declarations.
template <typename Row>
class DesktopBaseDataColumnTable final
{
public:
    DesktopBaseDataColumnTable() = default;
    explicit DesktopBaseDataColumnTable(QList<DesktopBaseDataColumnOf<Row>> columns)
        : m_columns(std::move(columns))
        , m_list(listOf(m_columns))
    {}

    // The same whose workbook has the columns of `order` in that order, among them `workbookOnly`,
    // columns the screen does not show.
    DesktopBaseDataColumnTable exportedAs(const QStringList &order,
                                          QList<DesktopListColumn<Row>> workbookOnly = {}) const
    {
        DesktopBaseDataColumnTable table = *this;
        table.m_list = m_list.exportedAs(order, std::move(workbookOnly));
        return table;
    }

    // The columns as the sort and the export read them.
    const DesktopListColumns<Row> &columns() const { return m_list; }

    QList<DesktopBaseDataColumnSpec> specs() const
    {
        QList<DesktopBaseDataColumnSpec> specs;
        specs.reserve(m_columns.size());
        for (const DesktopBaseDataColumnOf<Row> &column : m_columns) {
            specs.append(column.shownSpec());
        }
        return specs;
    }

    // The table rows of a page: one cell per column, then an empty one for the operations.
    template <typename IdOf, typename NameOf>
    QList<DesktopTableRowData> rowsOf(const QList<Row> &rows, IdOf idOf, NameOf nameOf) const
    {
        return desktopTableRowsOf(
            rows, idOf,
            [this](const Row &row) {
                QStringList texts = m_list.cellsOf(row);
                texts.append(QString());
                return texts;
            },
            nameOf);
    }

    // The definition's columns, its rows read from `rows()` when shown and spoken by `nameOf`, and the
    // name of a shown record by its id (blank for one no longer shown).
    template <typename Rows, typename IdOf, typename NameOf>
    void define(DesktopBaseDataPageDefinition &definition, Rows rows, IdOf idOf, NameOf nameOf) const
    {
        define(definition, rows, idOf, nameOf, nameOf);
    }
    // The same with rows spoken by `spokenAs` (a blank name spoken as the noun of the records).
    template <typename Rows, typename IdOf, typename NameOf, typename SpokenAs>
    void define(DesktopBaseDataPageDefinition &definition, Rows rows, IdOf idOf, NameOf nameOf,
                SpokenAs spokenAs) const
    {
        definition.columns = specs();
        definition.rows = [table = *this, rows, idOf, spokenAs] {
            return table.rowsOf(rows(), idOf, spokenAs);
        };
        definition.nameOf = [rows, idOf, nameOf](const QString &id) {
            for (const Row &row : rows()) {
                if (std::invoke(idOf, row) == id) {
                    return QString(std::invoke(nameOf, row));
                }
            }
            return QString();
        };
    }

private:
    static DesktopListColumns<Row> listOf(const QList<DesktopBaseDataColumnOf<Row>> &columns)
    {
        QList<DesktopListColumn<Row>> list;
        list.reserve(columns.size());
        for (const DesktopBaseDataColumnOf<Row> &column : columns) {
            list.append(column.core);
        }
        return DesktopListColumns<Row>(std::move(list));
    }

    QList<DesktopBaseDataColumnOf<Row>> m_columns;
    DesktopListColumns<Row> m_list;
};
