/*
 * Takes the workbook's headers and cells from the ledger's column table, so both follow the same
 * column order and a column added there appears in both.
 */
#include "features/payables_receivables/desktop_project_payable_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/payables_receivables/desktop_project_payable_list_columns.h"

template class PagedListExport<DesktopProjectPayableExport, DesktopProjectPayableRepository>;

DesktopProjectPayableExport::DesktopProjectPayableExport(
    std::shared_ptr<DesktopProjectPayableRepository> repository)
    : PagedListExport(std::move(repository))
{}

QString DesktopProjectPayableExport::listName()
{
    return QStringLiteral("挂账明细");
}

namespace {

const DesktopListColumns<DesktopProjectPayableRow> &workbookColumns()
{
    // Built once, on first use, and without a Shown, so invoice cells come from the row's own
    // status and not from a choice still being saved.
    static const DesktopListColumns<DesktopProjectPayableRow> columns =
        DesktopProjectPayableListColumns::columnTable().columns();
    return columns;
}

} // namespace

QStringList DesktopProjectPayableExport::headers()
{
    return workbookColumns().exportHeaders();
}

QStringList DesktopProjectPayableExport::cellsOf(const DesktopProjectPayableRow &row) const
{
    return workbookColumns().exportCellsOf(row);
}
