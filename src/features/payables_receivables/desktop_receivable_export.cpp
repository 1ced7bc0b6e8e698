/*
 * Describes the receivable export to the shared list exporter, which does the reading and writing.
 * definition() bundles sheet name, headers, page loader and row cap, and both build() and run()
 * hand that bundle on. For a page number the loader asks the repository for that page and maps its
 * rows to cells. Headers and cells come from the same column table, which keeps them aligned.
 */
#include "features/payables_receivables/desktop_receivable_export.h"

#include "features/payables_receivables/desktop_receivable_api.h"
#include "features/payables_receivables/desktop_receivable_list_columns.h"

namespace {

// Both parameters are taken by value because they must live in the coroutine's frame: the
// repository stays owned while the load is suspended, whatever becomes of the loader that started
// it.
QCoro::Task<DesktopListExportPage>
readReceivableExportPage(std::shared_ptr<DesktopReceivableRepository> repository,
                         DesktopReceivableQuery query)
{
    DesktopReceivableListResult result = co_await repository->loadPage(std::move(query));
    QCoro::Task<DesktopListExportPage> page = desktopListExportPage(
        std::move(result), &DesktopReceivableRow::invoiceApplyId, &DesktopReceivableExport::cellsOf);
    co_return co_await std::move(page);
}

} // namespace

// A null repository is replaced by a default one, so m_repository is never null when the loader
// uses it.
DesktopReceivableExport::DesktopReceivableExport(std::shared_ptr<DesktopReceivableRepository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<DesktopReceivableRepository>())
{}

QString DesktopReceivableExport::listName()
{
    return QStringLiteral("应收看板");
}

QStringList DesktopReceivableExport::headers()
{
    return DesktopReceivableListColumns::columnTable().columns().exportHeaders();
}

QStringList DesktopReceivableExport::cellsOf(const DesktopReceivableRow &row)
{
    // Built on the first row and kept, so that later rows do not set up the columns again.
    static const DesktopListColumns<DesktopReceivableRow> columns =
        DesktopReceivableListColumns::columnTable().columns();
    return columns.exportCellsOf(row);
}

DesktopListExportDefinition DesktopReceivableExport::definition(DesktopReceivableQuery query) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    // The captured query is never changed; each call copies it with another page number, so
    // filters, sort and page size are the same for the whole export.
    definition.loadPage = [repository = m_repository, query = std::move(query)](int pageNum) {
        return readReceivableExportPage(repository, query.withPage(pageNum));
    };
    // One page after the other, as the applied page size reads them.
    definition.pagesInFlight = 1;
    // The text below spells out 5000 by itself, so a change of rowCap has to change it too.
    definition.rowCap = rowCap;
    definition.rowCapText = QStringLiteral("当前筛选结果超过 5000 条，请缩小筛选范围后再导出");
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopReceivableExport::build(DesktopReceivableQuery query, DesktopListExport::CancelQuery isCancelled,
                               DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query)), std::move(isCancelled),
                                    std::move(onProgress));
}

QCoro::Task<DesktopListExportOutcome> DesktopReceivableExport::run(DesktopReceivableQuery query,
                                                                   QPointer<DesktopListExportRun> run,
                                                                   std::function<bool()> mayExport,
                                                                   DesktopSaveLocationChooser chooser) const
{
    return runDesktopListExport(std::move(run), std::move(mayExport), definition(std::move(query)),
                                std::move(chooser));
}
