#include "features/labor/desktop_labor_accounting_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/export/desktop_list_export_run.h"

namespace {

QCoro::Task<DesktopListExportPage> loadLaborExportPage(DesktopLaborAccountingListExport exporter,
                                                       DesktopLaborAccountingListQuery query, int pageNum)
{
    const std::shared_ptr<DesktopLaborAccountingListRepository> repository = exporter.repository();
    QCoro::Task<DesktopLaborAccountingListResult> load = repository->loadPage(query.withPage(pageNum));
    DesktopLaborAccountingListResult result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page = desktopListExportPage(
        std::move(result), &DesktopLaborAccountingListRow::reportId,
        [exporter](const DesktopLaborAccountingListRow &row) { return exporter.cellsOf(row); });
    co_return co_await std::move(page);
}

} // namespace

DesktopLaborAccountingListExport::DesktopLaborAccountingListExport(
    SceneLabels sceneLabels, std::shared_ptr<DesktopLaborAccountingListRepository> repository)
    : m_sceneLabels(std::move(sceneLabels))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopLaborAccountingListRepository>())
{}

QString DesktopLaborAccountingListExport::listName()
{
    return QStringLiteral("用工核算");
}

QStringList DesktopLaborAccountingListExport::headers()
{
    return {QStringLiteral("项目名称"), QStringLiteral("客户名称"), QStringLiteral("客户负责人"),
            QStringLiteral("项目经理"), QStringLiteral("用工日期"), QStringLiteral("用工场景"),
            QStringLiteral("合计金额"), QStringLiteral("审批状态")};
}

QString DesktopLaborAccountingListExport::sceneLabelOf(const QString &code) const
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    const auto found = m_sceneLabels.constFind(trimmed);
    return found == m_sceneLabels.cend() ? trimmed : *found;
}

QStringList DesktopLaborAccountingListExport::cellsOf(const DesktopLaborAccountingListRow &row) const
{
    return {row.projectNameSnapshot,
            row.clientNameSnapshot,
            row.clientPrincipalSnapshot,
            row.projectManagerNameSnapshot,
            row.reportDate,
            sceneLabelOf(row.sceneType),
            row.totalSalaryAmount,
            desktopApproveStatusLabel(row.approveStatus)};
}

DesktopListExportDefinition
DesktopLaborAccountingListExport::definition(DesktopLaborAccountingListQuery query) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    definition.loadPage = [exporter = *this, query = std::move(query)](int pageNum) {
        return loadLaborExportPage(exporter, query, pageNum);
    };
    // One page after the other, each asked for only once the previous one passed the checks.
    definition.pagesInFlight = 1;
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopLaborAccountingListExport::build(DesktopLaborAccountingListQuery query,
                                        DesktopListExport::CancelQuery isCancelled,
                                        DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query)), std::move(isCancelled),
                                    std::move(onProgress));
}

QCoro::Task<DesktopListExportOutcome>
runDesktopLaborAccountingListExport(DesktopLaborAccountingListExport exporter,
                                    DesktopLaborAccountingListQuery query, QPointer<DesktopListExportRun> run,
                                    std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    // A cancel only stops the export; no cancelling text is shown.
    if (run) {
        run->setKeepsTextOnCancel(true);
    }
    return runDesktopListExport(std::move(run), std::move(mayExport), exporter.definition(std::move(query)),
                                std::move(chooser));
}
