/*
 * Makes a cell builder that shows a label as a single tag, or returns nullopt when there is
 * nothing to tag.
 */
#include "kit/table/desktop_tag_cell.h"

DesktopTableColumn::CellBuilder desktopTagCell(std::function<DesktopTagTone(const QString &label)> tone,
                                               QString plain)
{
    return [tone, plain](const DesktopTableRowData &row, int cellIndex) -> std::optional<DesktopTableCell> {
        // A row with too few cells yields an empty string here and so gets no tag.
        const QString label = row.cells.value(cellIndex);
        if (label.trimmed().isEmpty() || (!plain.isEmpty() && label == plain)) {
            return std::nullopt;
        }
        DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(label, tone(label))});
        cell.toolTip = label;
        return cell;
    };
}
