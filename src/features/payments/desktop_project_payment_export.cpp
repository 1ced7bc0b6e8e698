#include "features/payments/desktop_project_payment_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/payments/payment_list_export_pages.h"

DesktopProjectPaymentExport::DesktopProjectPaymentExport(
    std::shared_ptr<DesktopProjectPaymentListRepository> repository)
    : m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopProjectPaymentListRepository>())
{}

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

DesktopListExportDefinition
DesktopProjectPaymentExport::definition(DesktopProjectPaymentListQuery query) const
{
    return paymentListExportDefinition<DesktopProjectPaymentListRepository, DesktopProjectPaymentListQuery,
                                       DesktopProjectPaymentListRow>(listName(), headers(), m_repository,
                                                                     std::move(query), &cellsOf);
}

QCoro::Task<std::optional<QByteArray>>
DesktopProjectPaymentExport::build(DesktopProjectPaymentListQuery query,
                                   DesktopListExport::CancelQuery shouldCancel,
                                   DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query)), std::move(shouldCancel),
                                    std::move(onProgress));
}

QCoro::Task<DesktopListExportOutcome> runDesktopProjectPaymentExport(DesktopProjectPaymentExport exporter,
                                                                     DesktopProjectPaymentListQuery query,
                                                                     QPointer<DesktopListExportRun> run,
                                                                     std::function<bool()> mayExport,
                                                                     DesktopSaveLocationChooser chooser)
{
    return runDesktopListExport(std::move(run), std::move(mayExport), exporter.definition(std::move(query)),
                                std::move(chooser));
}
