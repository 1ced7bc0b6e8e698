/*
 * Builds the export's headers and cells from the column table the list page also uses, so both
 * follow one definition. The approval flag decides two things that must agree: the columns written
 * and whether the query may still filter or sort by approval.
 */
#include "features/material_issues/desktop_material_issue_list_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"

// The header declares this instantiation extern, so it has to exist in one source file for the
// program to link.
template class PagedListExport<DesktopMaterialIssueListExport, DesktopMaterialIssueListRepository>;

DesktopMaterialIssueListExport::DesktopMaterialIssueListExport(
    std::shared_ptr<DesktopMaterialIssueListRepository> repository)
    : PagedListExport(std::move(repository))
    , m_columns(DesktopMaterialIssueListColumns::columnTable(true).columns())
{}

QString DesktopMaterialIssueListExport::listName()
{
    return QStringLiteral("出入库申请");
}

QStringList DesktopMaterialIssueListExport::headers() const
{
    return m_columns.exportHeaders();
}

QStringList DesktopMaterialIssueListExport::cellsOf(const DesktopMaterialIssueListRow &row) const
{
    return m_columns.exportCellsOf(row);
}

DesktopMaterialIssueListExport DesktopMaterialIssueListExport::withApproval(bool includeApproval) const
{
    // Works on a copy, so the export it is called on keeps its own columns.
    DesktopMaterialIssueListExport exporter = *this;
    exporter.m_includeApproval = includeApproval;
    exporter.m_columns = DesktopMaterialIssueListColumns::columnTable(includeApproval).columns();
    return exporter;
}

DesktopMaterialIssueListQuery
DesktopMaterialIssueListExport::exportedQuery(DesktopMaterialIssueListQuery query) const
{
    return m_includeApproval ? query : query.withoutApproval();
}
