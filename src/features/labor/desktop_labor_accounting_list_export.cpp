/*
 * Writes labour accounting rows as workbook cells, using the list's own column table. Scene labels
 * are fixed at construction, so later changes to the scene options do not reach a running export.
 * Headers and cells come from the same table definition and therefore line up.
 */
#include "features/labor/desktop_labor_accounting_list_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"

template class PagedListExport<DesktopLaborAccountingListExport, DesktopLaborAccountingListRepository>;

// The columns are built from the m_sceneLabels member because the parameter has been moved from by
// then; m_sceneLabels must stay declared before m_columns.
DesktopLaborAccountingListExport::DesktopLaborAccountingListExport(
    SceneLabels sceneLabels, std::shared_ptr<DesktopLaborAccountingListRepository> repository)
    : PagedListExport(std::move(repository))
    , m_sceneLabels(std::move(sceneLabels))
    , m_columns(DesktopLaborAccountingListColumns::columnTableOf(m_sceneLabels).columns())
{}

DesktopLaborAccountingListExport::SceneLabels
DesktopLaborAccountingListExport::sceneLabelsOf(const QList<DesktopLaborOption> &scenes)
{
    return DesktopLaborAccountingListColumns::sceneLabels(scenes);
}

QString DesktopLaborAccountingListExport::listName()
{
    return QStringLiteral("用工核算");
}

QStringList DesktopLaborAccountingListExport::headers()
{
    // Titles do not depend on scene labels, so an empty map serves this static method.
    return DesktopLaborAccountingListColumns::columnTableOf(SceneLabels()).columns().exportHeaders();
}

QString DesktopLaborAccountingListExport::sceneLabelOf(const QString &code) const
{
    return DesktopLaborAccountingListColumns::exportedSceneLabel(m_sceneLabels, code);
}

QStringList DesktopLaborAccountingListExport::cellsOf(const DesktopLaborAccountingListRow &row) const
{
    return m_columns.exportCellsOf(row);
}
