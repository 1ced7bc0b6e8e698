#pragma once

#include "core/list/desktop_list_columns.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/table/desktop_table_columns_of.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <utility>

// One data column of a list: the core column (key, title, cell, sort, the workbook's cell, title or
// absence, the screen's blank mark), which the sort rule and the export read, beside its screen spec
// (width, tags, lines, link, alignment). The spec the page reads takes its key, title and sort from the
// core column, so they are written once, there.
template <typename Row>
struct DesktopListColumnOf
{
    using Cell = typename DesktopListColumn<Row>::Cell;

    DesktopListColumn<Row> core;
    // How the screen draws the column; its key, title and sort are the core column's.
    DesktopListColumnSpec spec;

    // The spec the page reads: the screen spec under the core column's key, title and sort.
    DesktopListColumnSpec shownSpec() const
    {
        // Written on the spec they would be lost: the core column alone has them.
        Q_ASSERT(spec.key.isEmpty() && spec.title.isEmpty() && spec.sortName.isEmpty() && spec.sortable);
        DesktopListColumnSpec shown = spec;
        shown.key = core.key;
        shown.title = core.title;
        shown.sortName = core.sortName;
        shown.sortable = core.sorted;
        return shown;
    }

    // A text column of its least width, sorted by its key unless told otherwise.
    static DesktopListColumnOf text(QString key, QString title, qreal width, Cell cell)
    {
        DesktopListColumnOf column;
        column.core.key = std::move(key);
        column.core.title = std::move(title);
        column.core.cell = std::move(cell);
        column.spec.width = width;
        return column;
    }
    // The same of a text member of the row, shown as it is.
    static DesktopListColumnOf text(QString key, QString title, qreal width, QString Row::*member)
    {
        return text(std::move(key), std::move(title), width,
                    [member](const Row &row) { return row.*member; });
    }

    // The workbook's cell of a row where it is not the screen's text (a full stamp, a code's label).
    DesktopListColumnOf exportedAs(Cell cell) &&
    {
        core.exportCell = std::move(cell);
        return std::move(*this);
    }
    // Shown on screen only: the workbook has no such column.
    DesktopListColumnOf notExported() &&
    {
        core.exported = false;
        return std::move(*this);
    }
    // The workbook's header where it is not the title.
    DesktopListColumnOf exportTitled(QString title) &&
    {
        core.exportTitle = std::move(title);
        return std::move(*this);
    }
    // An empty cell shows `text` on screen ("-", say) while the workbook leaves it empty.
    DesktopListColumnOf blankShownAs(QString text) &&
    {
        core.blank = std::move(text);
        return std::move(*this);
    }
    // The same for a cell of blanks only, which the workbook writes as it is.
    DesktopListColumnOf blankOrSpacesShownAs(QString text) &&
    {
        core.blankCountsSpaces = true;
        return std::move(*this).blankShownAs(std::move(text));
    }
    // Sorted under the controller's name of the sort.
    DesktopListColumnOf sortedBy(QString name) &&
    {
        core.sortName = std::move(name);
        return std::move(*this);
    }
    DesktopListColumnOf unsorted() &&
    {
        core.sorted = false;
        return std::move(*this);
    }
    // The cell's text as one tag of its tone (an approval status by `desktopApproveStatusLabelTone`);
    // a cell of the `plain` text (a dash for no value, say) stays plain.
    DesktopListColumnOf tagged(std::function<DesktopTagTone(const QString &label)> tone,
                               QString plain = {}) &&
    {
        spec.cellBuilder = desktopTagCell(std::move(tone), std::move(plain));
        return std::move(*this);
    }
    // The cell's text as one tag whose tone the record gives, found by the table row's id (a status
    // toned by its code rather than its label); a blank cell, or a row no longer found, stays plain.
    DesktopListColumnOf taggedByRow(std::function<std::optional<Row>(const QString &id)> rowWithId,
                                    std::function<DesktopTagTone(const Row &row)> tone) &&
    {
        spec.cellBuilder = [rowWithId = std::move(rowWithId),
                            tone = std::move(tone)](const DesktopTableRowData &row,
                                                    int cellIndex) -> std::optional<DesktopTableCell> {
            const QString label = row.cells.value(cellIndex);
            const std::optional<Row> record =
                label.isEmpty() || !rowWithId ? std::nullopt : rowWithId(row.id);
            if (!record) {
                return std::nullopt;
            }
            DesktopTableCell cell =
                DesktopTableCell::tagList({DesktopTableCellTag::tone(label, tone(*record))});
            cell.toolTip = label;
            return cell;
        };
        return std::move(*this);
    }
    // At most this many lines of text in a cell.
    DesktopListColumnOf lines(int maxLines) &&
    {
        spec.maxLines = maxLines;
        return std::move(*this);
    }
    // The cell is the link that opens the row's detail.
    DesktopListColumnOf link() &&
    {
        spec.detailLink = true;
        return std::move(*this);
    }
    // The text in the accent colour.
    DesktopListColumnOf emphasized() &&
    {
        spec.emphasized = true;
        return std::move(*this);
    }
    // The cell's text placed so (centred, or right for amounts) instead of the table's default.
    DesktopListColumnOf aligned(Qt::Alignment align) &&
    {
        spec.textAlign = align;
        return std::move(*this);
    }
    // Amounts or quantities: the column is never narrower than the widest figure users meet.
    DesktopListColumnOf figure() &&
    {
        spec.content = DesktopTableColumnContent::Figure;
        return std::move(*this);
    }
    // Moments to the second: the column is never narrower than a whole one.
    DesktopListColumnOf dateTime() &&
    {
        spec.content = DesktopTableColumnContent::DateTime;
        return std::move(*this);
    }
    // A share of the spare width.
    DesktopListColumnOf flexed(int share) &&
    {
        spec.flex = share;
        return std::move(*this);
    }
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

    // The same whose workbook has the columns of `order` in that order, among them `workbookOnly`,
    // columns the screen does not show; a column `order` does not name is not exported.
    DesktopListColumnTable exportedAs(QStringList order,
                                      QList<DesktopListColumn<Row>> workbookOnly = {}) const
    {
        DesktopListColumnTable table = *this;
        table.m_exportOrder = std::move(order);
        table.m_workbookOnly = std::move(workbookOnly);
        return table;
    }

    // The table without the columns of `keys` (those a policy does not offer).
    DesktopListColumnTable without(const QStringList &keys) const
    {
        DesktopListColumnTable kept = *this;
        kept.m_columns.removeIf(
            [&keys](const DesktopListColumnOf<Row> &column) { return keys.contains(column.core.key); });
        kept.m_workbookOnly.removeIf(
            [&keys](const DesktopListColumn<Row> &column) { return keys.contains(column.key); });
        return kept;
    }

    // The same whose column of `key` builds its cells with `builder`: a page's own widget in a column
    // declared apart from the page.
    DesktopListColumnTable withCellBuilder(const QString &key, DesktopTableColumn::CellBuilder builder) const
    {
        DesktopListColumnTable changed = *this;
        for (DesktopListColumnOf<Row> &column : changed.m_columns) {
            if (column.core.key == key) {
                column.spec.cellBuilder = builder;
            }
        }
        return changed;
    }

    // The core columns, as the sort rule and the export read them.
    DesktopListColumns<Row> columns() const
    {
        QList<DesktopListColumn<Row>> columns;
        columns.reserve(m_columns.size());
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            columns.append(column.core);
        }
        DesktopListColumns<Row> made(std::move(columns));
        return m_exportOrder.isEmpty() ? made : made.exportedAs(m_exportOrder, m_workbookOnly);
    }

    QList<DesktopListColumnSpec> specs() const
    {
        QList<DesktopListColumnSpec> specs;
        specs.reserve(m_columns.size());
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            specs.append(column.shownSpec());
        }
        return specs;
    }

    QStringList keys() const
    {
        QStringList keys;
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            keys.append(column.core.key);
        }
        return keys;
    }

    // The cell texts of a row, in table order.
    QStringList cellsOf(const Row &row) const
    {
        QStringList cells;
        cells.reserve(m_columns.size());
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            cells.append(column.core.shownCellOf(row));
        }
        return cells;
    }

    // The cell text of the column of `key`; empty for a key that is no column.
    QString cellOf(const Row &row, const QString &key) const
    {
        for (const DesktopListColumnOf<Row> &column : m_columns) {
            if (column.core.key == key) {
                return column.core.shownCellOf(row);
            }
        }
        return {};
    }

    // The table rows of a page: one cell per column, then an empty one for the actions; each row
    // identified by `idOf` and spoken by `nameOf`.
    template <typename IdOf, typename NameOf>
    QList<DesktopTableRowData> rowsOf(const QList<Row> &rows, IdOf idOf, NameOf nameOf) const
    {
        const auto cells = [this](const Row &row) {
            QStringList texts = cellsOf(row);
            texts.append(QString());
            return texts;
        };
        return desktopTableRowsOf(rows, idOf, cells, nameOf);
    }

    // The definition's columns and rows from this table, the rows read from `rows` when shown.
    template <typename Rows, typename IdOf, typename NameOf>
    void define(DesktopListPageDefinition &definition, Rows rows, IdOf idOf, NameOf nameOf) const
    {
        definition.columns = [table = *this] { return table.specs(); };
        definition.rows = [table = *this, rows = std::move(rows), idOf, nameOf] {
            return table.rowsOf(rows(), idOf, nameOf);
        };
    }

private:
    QList<DesktopListColumnOf<Row>> m_columns;
    QStringList m_exportOrder;
    QList<DesktopListColumn<Row>> m_workbookOnly;
};
