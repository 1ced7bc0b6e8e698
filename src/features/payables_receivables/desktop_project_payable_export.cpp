#include "features/payables_receivables/desktop_project_payable_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopProjectPayableExport, DesktopProjectPayableRepository>;

DesktopProjectPayableExport::DesktopProjectPayableExport(
    std::shared_ptr<DesktopProjectPayableRepository> repository)
    : PagedListExport(std::move(repository))
{}

QString DesktopProjectPayableExport::listName()
{
    return QStringLiteral("挂账明细");
}

QStringList DesktopProjectPayableExport::headers()
{
    return {QStringLiteral("挂账类型"), QStringLiteral("收款人"),   QStringLiteral("项目名称"),
            QStringLiteral("挂账金额"), QStringLiteral("已付金额"), QStringLiteral("未付金额"),
            QStringLiteral("提交日期"), QStringLiteral("发票状态"), QStringLiteral("付款状态"),
            QStringLiteral("备注")};
}

QStringList DesktopProjectPayableExport::cellsOf(const DesktopProjectPayableRow &row) const
{
    return {desktopPayableTypeLabel(row.payableType),
            row.payeeName,
            row.projectNameSnapshot,
            row.paymentAmount,
            row.paidAmount,
            row.unpaidAmount,
            row.businessDate,
            InvoiceStatusVocabulary::label(row.invoiceStatus),
            desktopPaymentStatusLabel(row.paymentStatus),
            row.remark};
}
