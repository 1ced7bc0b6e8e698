#include "features/projects/desktop_project_list_export.h"

#include "core/errors.h"
#include "core/list/paged_list_bodies.h"
#include "features/projects/desktop_project_list_controller.h"

template class PagedListExport<DesktopProjectListExport, DesktopProjectListRepository>;

DesktopProjectListExport::DesktopProjectListExport(std::shared_ptr<DesktopProjectListRepository> repository,
                                                   DesktopStatusLabels invoiceStatusLabels)
    : PagedListExport(std::move(repository))
    , m_invoiceStatusLabels(desktopLabelMapOf(invoiceStatusLabels))
{}

QString DesktopProjectListExport::listName()
{
    return QStringLiteral("项目立项");
}

QStringList DesktopProjectListExport::headers()
{
    return {QStringLiteral("项目名称"), QStringLiteral("客户名称"),     QStringLiteral("客户负责人"),
            QStringLiteral("立项时间"), QStringLiteral("初始立项金额"), QStringLiteral("项目负责人"),
            QStringLiteral("进场时间"), QStringLiteral("合同尾款时间"), QStringLiteral("项目状态"),
            QStringLiteral("审批状态"), QStringLiteral("发票状态"),     QStringLiteral("回款状态"),
            QStringLiteral("应收金额"), QStringLiteral("项目成本"),     QStringLiteral("项目利润")};
}

QStringList DesktopProjectListExport::cellsOf(const DesktopProjectListRow &row,
                                              const DesktopLabelMap &invoiceStatusLabels)
{
    return {row.projectName,
            row.clientName,
            row.clientPrincipal,
            row.establishDate,
            row.initialProjectAmount,
            row.projectManagerName,
            row.entryDate,
            row.contractFinalPaymentTime.value_or(QString()),
            desktopProjectStatusLabel(row.projectStatus),
            desktopApproveStatusLabel(row.approveStatus),
            desktopProjectInvoiceStatusLabel(row.invoiceStatus, invoiceStatusLabels),
            desktopReceiptStatusLabel(row.receiptStatus),
            row.finalReceivableAmount,
            row.totalCostAmount,
            row.profitAmount};
}

QStringList DesktopProjectListExport::cellsOf(const DesktopProjectListRow &row) const
{
    return cellsOf(row, m_invoiceStatusLabels);
}

namespace {

// The invoice status labels come first: the export shows them, and refuses to run without them.
QCoro::Task<std::optional<DesktopProjectListExport>>
prepareProjectExport(QPointer<DesktopProjectListController> controller,
                     DesktopListExport::CancelQuery stopped)
{
    QCoro::Task<void> labels = controller->loadInvoiceStatusLabels();
    co_await std::move(labels);
    if (stopped() || !controller) {
        co_return std::nullopt;
    }
    if (controller->invoiceStatusError()) {
        throw StateError(QStringLiteral("发票状态加载失败，请重试后导出"));
    }
    co_return DesktopProjectListExport(controller->repository(), controller->invoiceStatusLabels());
}

} // namespace

QCoro::Task<DesktopProjectListExportOutcome>
runDesktopProjectListExport(QPointer<DesktopProjectListController> controller,
                            QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                            DesktopSaveLocationChooser chooser)
{
    if (!controller) {
        return []() -> QCoro::Task<DesktopProjectListExportOutcome> {
            co_return DesktopProjectListExportOutcome::stopped;
        }();
    }
    DesktopProjectListExport::Preparation prepare = [controller](DesktopListExport::CancelQuery stopped) {
        return prepareProjectExport(controller, std::move(stopped));
    };
    return DesktopProjectListExport::runPrepared(controller->query(), std::move(prepare), std::move(run),
                                                 std::move(mayExport), std::move(chooser));
}
