#pragma once

#include "kit/table/desktop_table_row_data.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

enum class DesktopTableSelectionMode
{
    None,
    Single,
    SingleCheckbox,
    PageMulti,
    CrossPage
};

// The checkbox selection of a data table. The owner keeps the checked ids and hands them back after
// each toggle; ids of rows on other pages may stay in the set (cross-page mode).
struct DesktopTableSelection
{
    DesktopTableSelectionMode mode = DesktopTableSelectionMode::None;
    // The checkbox column is shown (only in the three checkbox modes).
    bool enabled = false;
    QSet<QString> selectedIds = {};
    // Rows it answers false for get a disabled checkbox and are left out of the page checkbox.
    std::function<bool(const DesktopTableRowData &)> isSelectable = {};
    // Without it row checkboxes are disabled.
    std::function<void(const DesktopTableRowData &)> onToggle = {};
    // Without it no page checkbox is shown; called with true unless every selectable row is checked.
    std::function<void(bool)> onTogglePage = {};

    bool showsCheckboxes() const;
    bool selectable(const DesktopTableRowData &row) const;

    // The ids after a toggle of one row: single-checkbox mode keeps at most that row, the others flip it.
    static QSet<QString> toggled(const QSet<QString> &ids, DesktopTableSelectionMode mode,
                                 const QString &rowId);
    // The ids after the page checkbox asked for a state: every selectable row of the page added or removed.
    static QSet<QString>
    pageToggled(const QSet<QString> &ids, const QList<DesktopTableRowData> &rows, bool checked,
                const std::function<bool(const DesktopTableRowData &)> &isSelectable = {});
};

bool desktopTableModeHasCheckboxes(DesktopTableSelectionMode mode);
