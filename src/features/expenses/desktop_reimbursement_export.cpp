/*
 * Builds the reimbursement workbook's headings and cells and starts its export run. The approval
 * flag picks the column table at construction; headings and cells both read that one copy, so they
 * stay in step. The save function turns exporter and query into a definition before handing it to
 * the shared run.
 */
#include "features/expenses/desktop_reimbursement_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/expenses/desktop_reimbursement_list_columns.h"

// Answers the header's extern template: the bodies are included here so that this unit emits the
// code the others link to.
template class PagedListExport<DesktopReimbursementExport, DesktopReimbursementRepository>;

DesktopReimbursementExport::DesktopReimbursementExport(
    std::shared_ptr<DesktopReimbursementRepository> repository, bool includesApproval)
    : PagedListExport(std::move(repository))
    , m_includesApproval(includesApproval)
    , m_columns(DesktopReimbursementListColumns::columnTable(includesApproval).columns())
{}

DesktopReimbursementExport DesktopReimbursementExport::withApproval(bool includesApproval) const
{
    return DesktopReimbursementExport(repository(), includesApproval);
}

QString DesktopReimbursementExport::listName()
{
    return QStringLiteral("报销申请");
}

QStringList DesktopReimbursementExport::headers() const
{
    return m_columns.exportHeaders();
}

QStringList DesktopReimbursementExport::cellsOf(const DesktopReimbursementRow &row) const
{
    return m_columns.exportCellsOf(row);
}

QCoro::Task<DesktopListExportOutcome> saveDesktopReimbursementExport(DesktopReimbursementExport exporter,
                                                                     DesktopReimbursementQuery query,
                                                                     QPointer<DesktopListExportRun> run,
                                                                     std::function<bool()> mayExport,
                                                                     DesktopSaveLocationChooser chooser)
{
    DesktopListExportDefinition definition = exporter.definition(std::move(query));
    // Counted from zero, the project to the date take 0 to 5, so the amount is 6. Dropping the
    // approval status, at 8, does not move it; a column put in before the amount would.
    definition.numberColumns = {DesktopReimbursementExport::amountColumn};
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(definition),
                                std::move(chooser));
}
