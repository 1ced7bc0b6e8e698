#pragma once

#include "core/forms/field_errors.h"
#include "kit/table/desktop_editable_table.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopPlainButton;
class DesktopTextInput;
class QLabel;

// A read-only cell of a line-items table named `name`: a figure label (DesktopFigureLabel), centred, on
// one line, elided with the whole text as tooltip when it does not fit.
QLabel *desktopLineItemTextCell(const QString &name);
// Shows the text unless the cell shows it already, so a redraw leaves the cursor and selection of an
// input the user is typing in where they are.
void setDesktopCellText(QLabel *cell, const QString &text);
void setDesktopCellText(DesktopTextInput *cell, const QString &text);

// A number cell of a line-items table named `name`, with the hint "0.00" and a decimal keyboard: an
// edit, typed or pasted, whose whole new text `accepts` refuses is dropped and the previous text stays;
// `edited` hears the accepted texts the user typed.
DesktopTextInput *desktopLineItemNumberCell(const QString &name, std::function<bool(const QString &)> accepts,
                                            std::function<void(const QString &)> edited,
                                            const QString &hint = QStringLiteral("0.00"));

// A line-items section's totals line ("<name>"), right-aligned: at the right end of the add button's
// bar, or a line of its own that the page places under the section (`totalLine`).
struct DesktopFormLineItemsTotal
{
    QString name;
    bool inAddBar = true;
    QFont::Weight weight = QFont::Bold;
    // The theme's font of this pixel size; 0 keeps the label's own font (in the weight).
    int pixelSize = 14;
};

// The errors of one row of a line-items section: the cells of these columns are drawn invalid with
// their message as tip, and the messages are listed under the table.
struct DesktopLineItemErrors
{
    QMap<int, QString> cells;
    QStringList messages;
};

// What a line-items section is named and shows: the add button over the table ("<addName>", its
// label), the table ("<tableName>") with its columns, the last one holding each row's delete button
// ("<removeName><key>").
struct DesktopFormLineItemsOptions
{
    QString tableName;
    QString addName;
    QString addLabel;
    QString removeName;
    QList<DesktopEditableColumn> columns;
    // The add button under the table instead of over it.
    bool addBelow = false;
    // Shown centred under the table while it has no rows; nothing without it.
    QString emptyText = {};
    // The delete buttons' label.
    QString removeLabel = QStringLiteral("删除");
    // The last row cannot be deleted: the delete buttons are enabled only while two rows or more show.
    bool keepsOneRow = false;
    // Shown at the right end of the add button's bar (a total); the section owns it.
    QWidget *addBarEnd = nullptr;
    // The rows are the record's own (a proposal's lines): no add button and no delete column; the
    // columns are the cells' alone.
    bool fixedRows = false;
    // The section's totals line, its text set by `setTotal`.
    std::optional<DesktopFormLineItemsTotal> total = std::nullopt;
    // What stands before a row's messages under the table, from its place (0 the first row);
    // "第 N 行：" unless given.
    std::function<QString(int row)> rowErrorPrefix = {};
};

// The part of a line-items section that knows no cell type: the add button, the table and the delete
// buttons of its rows.
class DesktopFormLineItemsCore
{
public:
    DesktopFormLineItemsCore(DesktopFormLineItemsOptions options, std::function<void()> onAdd,
                             std::function<void(int key)> onRemove);
    virtual ~DesktopFormLineItemsCore();
    Q_DISABLE_COPY_MOVE(DesktopFormLineItemsCore)

    // The section's content, the full width of its grid.
    QWidget *widget() const { return m_widget; }
    DesktopEditableTable *table() const { return m_table; }
    // The add button may be refused while its source loads, whatever the rows' state.
    void setAddEnabled(bool enabled);
    // What shows while no row does (a table whose rows are loading says so); only for a section made
    // with an empty text.
    void setEmptyText(const QString &text);
    // The totals line of the `total` option; the page places it when it is not in the add button's bar.
    QLabel *totalLine() const { return m_total.data(); }
    void setTotal(const QString &text);
    // The rows' errors by key, under the table ("<tableName>-errors") one line per row in the table's
    // order: its prefix and its messages joined by "；". Errors of rows not shown are passed over; none
    // clears them all.
    void setRowErrors(const QHash<int, DesktopLineItemErrors> &errors);
    // The messages under the table, one line per row with errors.
    QStringList errorLines() const;

protected:
    struct Row
    {
        int key;
        QList<QWidget *> cells;
    };
    // The rows' cells, a delete button added to each, laid out again only when a row came or went.
    void showRows(const QList<Row> &rows, bool renewed, bool editable);

private:
    void showErrors();

    DesktopFormLineItemsOptions m_options;
    std::function<void(int key)> m_onRemove;
    QWidget *m_widget;
    DesktopButton *m_add;
    DesktopEditableTable *m_table;
    QWidget *m_empty = nullptr;
    bool m_editable = true;
    bool m_addEnabled = true;
    struct Remove
    {
        DesktopPlainButton *button;
        QWidget *cell;
    };
    QHash<int, Remove> m_removes;
    QList<int> m_shownKeys;
    // The cells of the rows shown, by key, in column order.
    QHash<int, QList<QWidget *>> m_shownCells;
    // Guarded: the page may delete a totals line it placed before the section goes.
    QPointer<QLabel> m_total;
    QLabel *m_errors = nullptr;
    QHash<int, DesktopLineItemErrors> m_rowErrors;
};

// The rows of a form's line items by key: the form makes a row's cells once (`Cells`, its own record of
// them) and they stay with the row while rows are added or removed; `cellsOf` lists them in column order.
template <typename Cells>
class DesktopFormLineItems final : public DesktopFormLineItemsCore
{
public:
    DesktopFormLineItems(DesktopFormLineItemsOptions options, std::function<Cells(int key)> make,
                         std::function<QList<QWidget *>(const Cells &)> cellsOf, std::function<void()> onAdd,
                         std::function<void(int key)> onRemove)
        : DesktopFormLineItemsCore(std::move(options), std::move(onAdd), std::move(onRemove))
        , m_make(std::move(make))
        , m_cellsOf(std::move(cellsOf))
    {}

    // Shows the rows with these keys in order, making the cells of a new row and of a row `stale` says
    // is outdated, dropping those of a gone row; `update` then shows each row's values.
    void show(const QList<int> &keys, bool editable, const std::function<bool(const Cells &)> &stale,
              const std::function<void(int key, Cells &)> &update)
    {
        bool renewed = false;
        QList<Row> rows;
        for (const int key : keys) {
            auto found = m_cells.find(key);
            if (found != m_cells.end() && stale && stale(*found)) {
                m_cells.erase(found);
                found = m_cells.end();
            }
            if (found == m_cells.end()) {
                found = m_cells.insert(key, m_make(key));
                renewed = true;
            }
            update(key, *found);
            rows.append({key, m_cellsOf(*found)});
        }
        for (auto it = m_cells.begin(); it != m_cells.end();) {
            it = keys.contains(it.key()) ? std::next(it) : m_cells.erase(it);
        }
        showRows(rows, renewed, editable);
    }

    // The rows' validations by key; `columnOf` names the column of a field's cell, none for a message of
    // the whole row.
    template <typename Field>
    void showErrors(const QHash<int, FieldErrors<Field>> &errors,
                    const std::function<std::optional<int>(Field)> &columnOf)
    {
        QHash<int, DesktopLineItemErrors> shown;
        for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
            DesktopLineItemErrors row;
            for (const auto &[field, message] : it.value().errors()) {
                if (const std::optional<int> column = columnOf ? columnOf(field) : std::nullopt) {
                    row.cells.insert(*column, message);
                }
                row.messages.append(message);
            }
            if (!row.messages.isEmpty()) {
                shown.insert(it.key(), row);
            }
        }
        setRowErrors(shown);
    }

    const Cells *cellsAt(int key) const
    {
        const auto found = m_cells.constFind(key);
        return found == m_cells.cend() ? nullptr : &*found;
    }

private:
    std::function<Cells(int key)> m_make;
    std::function<QList<QWidget *>(const Cells &)> m_cellsOf;
    QHash<int, Cells> m_cells;
};
