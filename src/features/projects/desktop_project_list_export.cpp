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
    const DesktopProjectListResult result = co_await load;
    DesktopListExportPage page;
    page.total = result.total;
    page.rows.reserve(result.rows.size());
    for (const DesktopProjectListRow &row : result.rows) {
        page.rows.append({row.projectId, DesktopProjectListExport::cellsOf(row, invoiceStatusLabels)});
    }
    co_return page;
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

QCoro::Task<std::optional<QByteArray>>
DesktopProjectListExport::build(DesktopProjectListQuery query, DesktopStatusLabels invoiceStatusLabels,
                                DesktopListExport::CancelQuery isCancelled,
                                DesktopListExport::Progress onProgress) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    definition.loadPage = [repository = m_repository, query = std::move(query),
                           labels = desktopLabelMapOf(invoiceStatusLabels)](int pageNum) {
        return loadExportPage(repository, query, labels, pageNum);
    };
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}

namespace {

QCoro::Task<DesktopProjectListExportOutcome> exportSteps(QPointer<DesktopProjectListController> controller,
                                                         QPointer<DesktopListExportRun> run,
                                                         std::function<bool()> mayExport,
                                                         DesktopSaveLocationChooser chooser)
{
    const auto stopped = [run, mayExport] { return !run || run->isCancelRequested() || !mayExport(); };
    const DesktopProjectListQuery query = controller->query();
    QCoro::Task<void> labels = controller->loadInvoiceStatusLabels();
    co_await labels;
    if (stopped() || !controller) {
        co_return DesktopProjectListExportOutcome::stopped;
    }
    if (controller->invoiceStatusError()) {
        throw StateError(QStringLiteral("发票状态加载失败，请重试后导出"));
    }
    const DesktopProjectListExport exporter(controller->repository());
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopListExport::Progress onProgress = [run](qint64 rowsRead, qint64 total) {
        if (run) {
            run->reportProgress(rowsRead, total);
        }
    };
    QCoro::Task<std::optional<QByteArray>> build =
        exporter.build(query, controller->invoiceStatusLabels(), stopped, onProgress);
    const std::optional<QByteArray> bytes = co_await build;
    if (!bytes || stopped()) {
        co_return DesktopProjectListExportOutcome::stopped;
    }
    QCoro::Task<bool> save =
        saveDesktopExcelExport(*bytes, DesktopProjectListExport::listName(), stopped, std::move(chooser));
    const bool saved = co_await save;
    if (saved) {
        co_return DesktopProjectListExportOutcome::saved;
    }
    co_return stopped() ? DesktopProjectListExportOutcome::stopped
                        : DesktopProjectListExportOutcome::dismissed;
}

} // namespace

QCoro::Task<DesktopProjectListExportOutcome>
runDesktopProjectListExport(QPointer<DesktopProjectListController> controller,
                            QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                            DesktopSaveLocationChooser chooser)
{
    if (!controller || !run || run->isRunning() || !mayExport || !mayExport()) {
        co_return DesktopProjectListExportOutcome::stopped;
    }
    run->begin();
    std::exception_ptr failure;
    DesktopProjectListExportOutcome outcome = DesktopProjectListExportOutcome::stopped;
    try {
        QCoro::Task<DesktopProjectListExportOutcome> steps =
            exportSteps(controller, run, mayExport, std::move(chooser));
        outcome = co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    const bool cancelled = !run || run->isCancelRequested();
    if (run) {
        run->finish();
    }
    if (failure && !cancelled) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}
