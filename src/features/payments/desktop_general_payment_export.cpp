#include "features/payments/desktop_general_payment_export.h"

#include "core/errors.h"
#include "core/list/paged_list_bodies.h"
#include "features/payments/desktop_general_payment_list_controller.h"

template class PagedListExport<DesktopGeneralPaymentExport, DesktopGeneralPaymentListRepository>;

QString DesktopGeneralPaymentExport::listName()
{
    return QStringLiteral("综合付款");
}

QStringList DesktopGeneralPaymentExport::headers()
{
    return {QStringLiteral("费用类型"), QStringLiteral("付款金额"), QStringLiteral("付款方式"),
            QStringLiteral("收款人"),   QStringLiteral("发票情况"), QStringLiteral("申请人"),
            QStringLiteral("审批状态"), QStringLiteral("提交时间")};
}

QStringList DesktopGeneralPaymentExport::cellsOf(const DesktopGeneralPaymentListRow &row) const
{
    return {desktopAdminFeeTypeLabel(row.feeType, m_feeTypeLabels), row.paymentAmount,
            desktopPaymentMethodLabel(row.paymentMethod),           row.payeeName,
            desktopInvoiceStatusLabel(row.invoiceStatus),           row.createByName,
            desktopApproveStatusLabel(row.approveStatus),           row.createTime};
}

DesktopGeneralPaymentExport
DesktopGeneralPaymentExport::labelledBy(const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels) const
{
    DesktopGeneralPaymentExport labelled = *this;
    labelled.m_feeTypeLabels = feeTypeLabels.labelMap();
    return labelled;
}

namespace {

// The fee type labels come first: the sheet shows them, and no page is read without them.
QCoro::Task<std::optional<DesktopListExportDefinition>>
prepareGeneralPaymentExport(QPointer<DesktopGeneralPaymentListController> controller,
                            DesktopGeneralPaymentExport exporter, DesktopListExport::CancelQuery stopped)
{
    if (!controller) {
        co_return std::nullopt;
    }
    QCoro::Task<void> labels = controller->loadFeeTypeLabels();
    co_await std::move(labels);
    if (stopped() || !controller) {
        co_return std::nullopt;
    }
    if (controller->feeTypeLabelsError()) {
        throw StateError(QStringLiteral("费用类型加载失败，请重试后导出"));
    }
    co_return exporter.labelledBy(controller->feeTypeLabels()).definition(controller->query());
}

} // namespace

QCoro::Task<DesktopListExportOutcome>
runDesktopGeneralPaymentExport(QPointer<DesktopGeneralPaymentListController> controller,
                               DesktopGeneralPaymentExport exporter, QPointer<DesktopListExportRun> run,
                               std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    DesktopListExportPreparation prepare =
        [controller, exporter = std::move(exporter)](DesktopListExport::CancelQuery stopped) {
            return prepareGeneralPaymentExport(controller, exporter, std::move(stopped));
        };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(prepare), std::move(chooser));
}
