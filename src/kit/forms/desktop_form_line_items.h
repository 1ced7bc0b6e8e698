#pragma once

#include "kit/table/desktop_editable_table.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class DesktopButton;
class DesktopPlainButton;
class DesktopTextInput;
class QLabel;

// A read-only cell of a line-items table named `name`: plain text, centred, on one line.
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
};

// The part of a line-items section that knows no cell type: the add button, the table and the delete
// buttons of its rows.
class DesktopFormLineItemsCore
{
public:
    DesktopFormLineItemsCore(DesktopFormLineItemsOptions options, std::function<void()> onAdd,
                             std::function<void(int key)> onRemove);
    virtual ~DesktopFormLineItemsCore() = default;
    Q_DISABLE_COPY_MOVE(DesktopFormLineItemsCore)

    // The section's content, the full width of its grid.
    QWidget *widget() const { return m_widget; }
    DesktopEditableTable *table() const { return m_table; }
    // The add button may be refused while its source loads, whatever the rows' state.
    void setAddEnabled(bool enabled);

protected:
    struct Row
    {
        int key;
        QList<QWidget *> cells;
    };
    // The rows' cells, a delete button added to each, laid out again only when a row came or went.
    void showRows(const QList<Row> &rows, bool renewed, bool editable);

private:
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
