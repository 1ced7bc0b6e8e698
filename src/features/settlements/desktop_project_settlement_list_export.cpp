/*
 * Supplies the settlement workbook's name, headers and cells to the shared export. The columns are
 * worked out from the policy at construction and never change afterwards, so another policy needs
 * another export from withPolicy(), which keeps the same repository.
 */
#include "features/settlements/desktop_project_settlement_list_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/settlements/desktop_project_settlement_list_columns.h"

template class PagedListExport<DesktopProjectSettlementListExport, DesktopProjectSettlementListRepository>;

DesktopProjectSettlementListExport::DesktopProjectSettlementListExport(
    DesktopProjectSettlementColumnPolicy policy,
    std::shared_ptr<DesktopProjectSettlementListRepository> repository)
    : PagedListExport(std::move(repository))
    , m_policy(policy)
    , m_columns(DesktopProjectSettlementListColumns::columnTable(policy).columns())
{}

DesktopProjectSettlementListExport
DesktopProjectSettlementListExport::withPolicy(DesktopProjectSettlementColumnPolicy policy) const
{
    return DesktopProjectSettlementListExport(policy, repository());
}

QString DesktopProjectSettlementListExport::listName()
{
    return QStringLiteral("项目结算");
}

QStringList DesktopProjectSettlementListExport::headers() const
{
    return m_columns.exportHeaders();
}

// Reads the same m_columns as headers(), so cells and titles line up: with only the bonus column
// hidden, both give eight entries.
QStringList DesktopProjectSettlementListExport::cellsOf(const DesktopProjectSettlementListRow &row) const
{
    return m_columns.exportCellsOf(row);
}
