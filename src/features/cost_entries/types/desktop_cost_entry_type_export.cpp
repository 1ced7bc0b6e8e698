/*
 * Turns the types matching a query into a workbook by filling in the generic list export. Titles
 * and cells both come from the shared column table, so they keep the same order and a column
 * change needs no edit here. The repository supplies the pages, and typeId identifies a row.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_export.h"

#include "core/base_data/desktop_base_data_export_definition.h"
#include "features/cost_entries/types/desktop_cost_entry_type_columns.h"

DesktopCostEntryTypeExport::DesktopCostEntryTypeExport(DesktopCostEntryTypeRepository repository)
    : m_repository(std::move(repository))
{}

const QStringList &DesktopCostEntryTypeExport::headers()
{
    static const QStringList titles = costEntryTypeColumns().columns().exportHeaders();
    return titles;
}

// Also handed to the export definition as a function pointer, so it has to stay static and work
// from the row alone.
QStringList DesktopCostEntryTypeExport::cellsOf(const DesktopCostEntryType &type)
{
    return costEntryTypeColumns().columns().exportCellsOf(type);
}

QCoro::Task<std::optional<QByteArray>>
DesktopCostEntryTypeExport::build(DesktopCostEntryTypeQuery query, DesktopListExport::CancelQuery isCancelled,
                                  DesktopListExport::Progress onProgress) const
{
    DesktopListExportDefinition definition =
        desktopBaseDataExportDefinition(listName, headers(), m_repository, std::move(query),
                                        &DesktopCostEntryType::typeId, &DesktopCostEntryTypeExport::cellsOf);
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}
