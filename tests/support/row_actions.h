#pragma once

#include "kit/table/desktop_data_table.h"

#include <QtCore/QString>

// Presses the action of a table row with that tooltip in whichever column offers it, as a click on its
// icon does; false when the row or the action is not there.
inline bool pressRowAction(const DesktopDataTable *table, const QString &id, const QString &tooltip)
{
    const QList<DesktopTableRowData> rows = table->rows();
    for (int at = 0; at < rows.size(); ++at) {
        if (rows.at(at).id != id) {
            continue;
        }
        for (const DesktopTableColumn &column : table->columns()) {
            if (!column.cellBuilder) {
                continue;
            }
            const std::optional<DesktopTableCell> cell = column.cellBuilder(rows.at(at), at);
            if (!cell) {
                continue;
            }
            for (const DesktopTableCellAction &action : cell->actions) {
                if (action.tooltip == tooltip && action.onPressed) {
                    action.onPressed();
                    return true;
                }
            }
        }
    }
    return false;
}
