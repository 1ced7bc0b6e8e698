#include "features/material_issues/desktop_material_issue_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopMaterialIssueListExport, DesktopMaterialIssueListRepository>;

DesktopMaterialIssueListExport::DesktopMaterialIssueListExport(
    std::shared_ptr<DesktopMaterialIssueListRepository> repository)
    : PagedListExport(std::move(repository))
{}

QString DesktopMaterialIssueListExport::listName()
{
    return QStringLiteral("出入库申请");
}

QStringList DesktopMaterialIssueListExport::headers() const
{
    QStringList titles{QStringLiteral("项目名称"), QStringLiteral("申请人"), QStringLiteral("操作类型"),
                       QStringLiteral("总金额"), QStringLiteral("申请时间")};
    if (m_includeApproval) {
        titles.append(QStringLiteral("审批状态"));
    }
    return titles;
}

QStringList DesktopMaterialIssueListExport::cellsOf(const DesktopMaterialIssueListRow &row) const
{
    QStringList cells{row.projectNameSnapshot, row.createByName,
                      desktopMaterialOperationTypeLabel(row.operationType), row.totalAmount, row.createTime};
    if (m_includeApproval) {
        cells.append(desktopApproveStatusLabel(row.approveStatus));
    }
    return cells;
}

DesktopMaterialIssueListExport DesktopMaterialIssueListExport::withApproval(bool includeApproval) const
{
    DesktopMaterialIssueListExport exporter = *this;
    exporter.m_includeApproval = includeApproval;
    return exporter;
}

DesktopMaterialIssueListQuery
DesktopMaterialIssueListExport::exportedQuery(DesktopMaterialIssueListQuery query) const
{
    return m_includeApproval ? query : query.withoutApproval();
}
