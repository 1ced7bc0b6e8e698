#include "features/expenses/desktop_reimbursement_export.h"

#include "core/list/paged_list_bodies.h"

template class PagedListExport<DesktopReimbursementExport, DesktopReimbursementRepository>;

DesktopReimbursementExport::DesktopReimbursementExport(
    std::shared_ptr<DesktopReimbursementRepository> repository, bool includesApproval)
    : PagedListExport(std::move(repository))
    , m_includesApproval(includesApproval)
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
    QStringList headers = {QStringLiteral("项目名称"),   QStringLiteral("客户名称"),
                           QStringLiteral("客户负责人"), QStringLiteral("项目负责人"),
                           QStringLiteral("报销人"),     QStringLiteral("报销日期"),
                           QStringLiteral("报销金额"),   QStringLiteral("发票情况")};
    if (m_includesApproval) {
        headers.append(QStringLiteral("审批状态"));
    }
    return headers;
}

QStringList DesktopReimbursementExport::cellsOf(const DesktopReimbursementRow &row) const
{
    QStringList cells = {row.projectNameSnapshot,
                         row.clientNameSnapshot,
                         row.clientPrincipalSnapshot,
                         row.projectManagerNameSnapshot,
                         row.reimbursementUserName,
                         row.dayText(),
                         row.reimbursementAmount ? row.reimbursementAmount->toString() : QString(),
                         desktopReimbursementInvoiceStatusLabel(row.invoiceStatus)};
    if (m_includesApproval) {
        cells.append(desktopReimbursementApproveStatusLabel(row.approveStatus));
    }
    return cells;
}

QCoro::Task<DesktopListExportOutcome> saveDesktopReimbursementExport(DesktopReimbursementExport exporter,
                                                                     DesktopReimbursementQuery query,
                                                                     QPointer<DesktopListExportRun> run,
                                                                     std::function<bool()> mayExport,
                                                                     DesktopSaveLocationChooser chooser)
{
    DesktopListExportDefinition definition = exporter.definition(std::move(query));
    definition.numberColumns = {DesktopReimbursementExport::amountColumn};
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(definition),
                                std::move(chooser));
}
