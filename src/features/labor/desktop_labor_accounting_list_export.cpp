#include "features/labor/desktop_labor_accounting_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopLaborAccountingListExport, DesktopLaborAccountingListRepository>;

DesktopLaborAccountingListExport::DesktopLaborAccountingListExport(
    SceneLabels sceneLabels, std::shared_ptr<DesktopLaborAccountingListRepository> repository)
    : PagedListExport(std::move(repository))
    , m_sceneLabels(std::move(sceneLabels))
{}

DesktopLaborAccountingListExport::SceneLabels
DesktopLaborAccountingListExport::sceneLabelsOf(const QList<DesktopLaborOption> &scenes)
{
    SceneLabels labels;
    for (const DesktopLaborOption &scene : scenes) {
        if (!labels.contains(scene.value)) {
            labels.insert(scene.value, scene.label);
        }
    }
    return labels;
}

QString DesktopLaborAccountingListExport::listName()
{
    return QStringLiteral("用工核算");
}

QStringList DesktopLaborAccountingListExport::headers()
{
    return {QStringLiteral("项目名称"), QStringLiteral("客户名称"), QStringLiteral("客户负责人"),
            QStringLiteral("项目经理"), QStringLiteral("用工日期"), QStringLiteral("用工场景"),
            QStringLiteral("合计金额"), QStringLiteral("审批状态")};
}

QString DesktopLaborAccountingListExport::sceneLabelOf(const QString &code) const
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    const auto found = m_sceneLabels.constFind(trimmed);
    return found == m_sceneLabels.cend() ? trimmed : *found;
}

QStringList DesktopLaborAccountingListExport::cellsOf(const DesktopLaborAccountingListRow &row) const
{
    return {row.projectNameSnapshot,
            row.clientNameSnapshot,
            row.clientPrincipalSnapshot,
            row.projectManagerNameSnapshot,
            row.reportDate,
            sceneLabelOf(row.sceneType),
            row.totalSalaryAmount,
            desktopApproveStatusLabel(row.approveStatus)};
}
