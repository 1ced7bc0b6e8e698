#include "features/cost_entries/desktop_project_cost_entry_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopProjectCostEntryListExport, DesktopProjectCostEntryListRepository>;

QString DesktopProjectCostEntryListExport::listName()
{
    return QStringLiteral("成本录入");
}

QStringList DesktopProjectCostEntryListExport::headers()
{
    return {QStringLiteral("录入类型"), QStringLiteral("项目名称"), QStringLiteral("成本类型"),
            QStringLiteral("成本日期"), QStringLiteral("成本金额"), QStringLiteral("付款方式"),
            QStringLiteral("收款人"),   QStringLiteral("供应商"),   QStringLiteral("录入人"),
            QStringLiteral("审批状态")};
}

QStringList DesktopProjectCostEntryListExport::cellsOf(const DesktopProjectCostEntryListRow &row)
{
    return {row.entryType,
            row.projectNameSnapshot,
            row.costTypeName.isEmpty() ? row.costType : row.costTypeName,
            row.costDate,
            row.costAmount,
            row.paymentMethod,
            row.payeeName,
            row.supplierName,
            row.createByName,
            desktopApproveStatusLabel(row.approveStatus)};
}
