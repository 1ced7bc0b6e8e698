#include "features/cost_entries/desktop_project_cost_entry_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"

namespace {

QCoro::Task<DesktopListExportPage>
loadExportPage(std::shared_ptr<DesktopProjectCostEntryListRepository> repository,
               DesktopProjectCostEntryListQuery query, int pageNum)
{
    QCoro::Task<DesktopProjectCostEntryListResult> load = repository->api().list(query.withPage(pageNum));
    DesktopProjectCostEntryListResult result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &DesktopProjectCostEntryListRow::costEntryId,
                              &DesktopProjectCostEntryListExport::cellsOf);
    co_return co_await std::move(page);
}

QCoro::Task<std::optional<DesktopListExportDefinition>>
readyDefinition(DesktopListExportDefinition definition)
{
    co_return definition;
}

} // namespace

DesktopProjectCostEntryListExport::DesktopProjectCostEntryListExport(
    std::shared_ptr<DesktopProjectCostEntryListRepository> repository)
    : m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopProjectCostEntryListRepository>())
{}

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

DesktopListExportDefinition
DesktopProjectCostEntryListExport::definition(DesktopProjectCostEntryListQuery query) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    definition.loadPage = [repository = m_repository, query = std::move(query)](int pageNum) {
        return loadExportPage(repository, query, pageNum);
    };
    // One page after the other: the next is asked for only once the previous one passed the checks.
    definition.pagesInFlight = 1;
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopProjectCostEntryListExport::build(DesktopProjectCostEntryListQuery query,
                                         DesktopListExport::CancelQuery isCancelled,
                                         DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query)), std::move(isCancelled),
                                    std::move(onProgress));
}

QCoro::Task<DesktopListExportOutcome> runDesktopProjectCostEntryListExport(
    DesktopProjectCostEntryListExport exporter, DesktopProjectCostEntryListQuery query,
    QPointer<DesktopListExportRun> run, std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    // Nothing to load first: the query is the one the page passed.
    DesktopListExportPreparation prepare =
        [definition = exporter.definition(std::move(query))](DesktopListExport::CancelQuery) {
            return readyDefinition(definition);
        };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(prepare), std::move(chooser));
}
