#include "features/payments/desktop_project_payment_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopProjectPaymentExport, DesktopProjectPaymentListRepository>;

QString DesktopProjectPaymentExport::listName()
{
    return QStringLiteral("项目付款");
}

QStringList DesktopProjectPaymentExport::headers()
{
    return {QStringLiteral("项目名称"),     QStringLiteral("项目负责人"), QStringLiteral("收款人"),
            QStringLiteral("付款提交日期"), QStringLiteral("付款金额"),   QStringLiteral("付款方式"),
            QStringLiteral("付款类型"),     QStringLiteral("发票情况"),   QStringLiteral("审批状态"),
            QStringLiteral("申请人")};
}

QStringList DesktopProjectPaymentExport::cellsOf(const DesktopProjectPaymentListRow &row)
{
    return {row.projectNameSnapshot,
            row.projectManagerNameSnapshot,
            row.payeeName,
            row.submitDate,
            row.paymentAmount,
            desktopPaymentMethodLabel(row.paymentMethod),
            desktopPaymentStageLabel(row.paymentStage),
            desktopInvoiceStatusLabel(row.invoiceStatus),
            desktopApproveStatusLabel(row.approveStatus),
            row.createByName};
}
