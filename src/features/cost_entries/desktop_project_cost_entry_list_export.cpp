/*
 * Supplies the shared export with the workbook's name, headers and row cells. Headers and cells
 * come from the same column set, which keeps them aligned.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"

template class PagedListExport<DesktopProjectCostEntryListExport, DesktopProjectCostEntryListRepository>;

QString DesktopProjectCostEntryListExport::listName()
{
    return QStringLiteral("成本录入");
}

namespace {

// Built once, on first use. The layout chosen does not affect the workbook's order, which
// columnTable sets by key.
const DesktopListColumns<DesktopProjectCostEntryListRow> &exportedColumns()
{
    static const DesktopListColumns<DesktopProjectCostEntryListRow> columns =
        DesktopProjectCostEntryListColumns::columnTable(false, {}).columns();
    return columns;
}

} // namespace

QStringList DesktopProjectCostEntryListExport::headers()
{
    return exportedColumns().exportHeaders();
}

QStringList DesktopProjectCostEntryListExport::cellsOf(const DesktopProjectCostEntryListRow &row)
{
    return exportedColumns().exportCellsOf(row);
}
