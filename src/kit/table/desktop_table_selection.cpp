/*
 * Answers what a table's selection permits and works out the checked ids after a toggle. The two
 * toggles return a new set and leave the one passed in untouched, so nothing changes until the
 * caller stores the result.
 */
#include "kit/table/desktop_table_selection.h"

bool desktopTableModeHasCheckboxes(DesktopTableSelectionMode mode)
{
    return mode == DesktopTableSelectionMode::SingleCheckbox ||
           mode == DesktopTableSelectionMode::PageMulti || mode == DesktopTableSelectionMode::CrossPage;
}

bool DesktopTableSelection::showsCheckboxes() const
{
    return enabled && desktopTableModeHasCheckboxes(mode);
}

bool DesktopTableSelection::selectable(const DesktopTableRowData &row) const
{
    // Without a predicate each row counts as selectable; calling an empty std::function would
    // throw.
    return !isSelectable || isSelectable(row);
}

QSet<QString> DesktopTableSelection::toggled(const QSet<QString> &ids, DesktopTableSelectionMode mode,
                                             const QString &rowId)
{
    if (mode == DesktopTableSelectionMode::SingleCheckbox) {
        return ids.contains(rowId) ? QSet<QString>() : QSet<QString>{rowId};
    }
    QSet<QString> next = ids;
    // remove() returns false when the id was absent, which is the case that needs the insert.
    if (!next.remove(rowId)) {
        next.insert(rowId);
    }
    return next;
}

QSet<QString>
DesktopTableSelection::pageToggled(const QSet<QString> &ids, const QList<DesktopTableRowData> &rows,
                                   bool checked,
                                   const std::function<bool(const DesktopTableRowData &)> &isSelectable)
{
    QSet<QString> next = ids;
    for (const DesktopTableRowData &row : rows) {
        // A row that can't be selected keeps its state both ways: unchecking the page leaves its
        // id in the set if it was there.
        if (isSelectable && !isSelectable(row)) {
            continue;
        }
        if (checked) {
            next.insert(row.id);
        } else {
            next.remove(row.id);
        }
    }
    return next;
}
