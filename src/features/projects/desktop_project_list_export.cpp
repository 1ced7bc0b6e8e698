#include "features/projects/desktop_project_list_export.h"

#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "features/projects/desktop_project_list_controller.h"

namespace {

QCoro::Task<DesktopListExportPage> loadExportPage(std::shared_ptr<DesktopProjectListRepository> repository,
                                                  DesktopProjectListQuery query,
                                                  DesktopLabelMap invoiceStatusLabels, int pageNum)
{
    QCoro::Task<DesktopProjectListResult> load = repository->loadPage(query.withPage(pageNum));
    DesktopProjectListResult result = co_await load;
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &DesktopProjectListRow::projectId,
                              [labels = std::move(invoiceStatusLabels)](const DesktopProjectListRow &row) {
                                  return DesktopProjectListExport::cellsOf(row, labels);
                              });
    co_return co_await std::move(page);
}

} // namespace

DesktopProjectListExport::DesktopProjectListExport(std::shared_ptr<DesktopProjectListRepository> repository)
    : m_repository(std::move(repository))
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

DesktopListExportDefinition
DesktopProjectListExport::definition(DesktopProjectListQuery query,
                                     DesktopStatusLabels invoiceStatusLabels) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    definition.loadPage = [repository = m_repository, query = std::move(query),
                           labels = desktopLabelMapOf(invoiceStatusLabels)](int pageNum) {
        return loadExportPage(repository, query, labels, pageNum);
    };
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopProjectListExport::build(DesktopProjectListQuery query, DesktopStatusLabels invoiceStatusLabels,
                                DesktopListExport::CancelQuery isCancelled,
                                DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query), std::move(invoiceStatusLabels)),
                                    std::move(isCancelled), std::move(onProgress));
}

namespace {

// The invoice status labels come first: the export shows them, and refuses to run without them.
QCoro::Task<std::optional<DesktopListExportDefinition>>
prepareProjectExport(QPointer<DesktopProjectListController> controller, DesktopProjectListQuery query,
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
    co_return DesktopProjectListExport(controller->repository())
        .definition(std::move(query), controller->invoiceStatusLabels());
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
    const DesktopProjectListQuery query = controller->query();
    DesktopListExportPreparation prepare = [controller, query](DesktopListExport::CancelQuery stopped) {
        return prepareProjectExport(controller, query, std::move(stopped));
    };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(prepare), std::move(chooser));
}
