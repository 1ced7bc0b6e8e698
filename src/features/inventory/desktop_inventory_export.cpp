/*
 * Turns one filter and sort into a definition that the shared list export runs page by page. The
 * definition holds the list name, the headers and a page loader; the loader sets the page number
 * on its own copy of the query, awaits the API and turns each row into a DesktopInventoryLedger
 * and then into text cells. Headers and cells come from the same column set, so they have to
 * change together in that set.
 */
#include "features/inventory/desktop_inventory_export.h"

#include "features/inventory/desktop_inventory_page_columns.h"

namespace {

// The ledger page's columns as the workbook reads them.
const DesktopListColumns<DesktopInventoryLedger> &ledgerWorkbook()
{
    // Made on the first call and kept, so the returned reference stays valid between exports and
    // the rows of a long ledger don't rebuild the columns.
    static const DesktopListColumns<DesktopInventoryLedger> columns =
        DesktopInventoryPageColumns::ledger().columns();
    return columns;
}

// Both arguments are taken by value because the coroutine goes on using them after it suspends,
// when the caller's own objects may be gone.
QCoro::Task<DesktopListExportPage> loadLedgerExportPage(std::shared_ptr<const InventoryApi> api,
                                                        InventoryLedgerQuery query, int pageNum)
{
    query.pageNum = pageNum;
    const InventoryPageResult<InventoryLedgerVo> result = co_await api->ledgerPage(std::move(query));
    DesktopListExportPage page;
    page.total = result.total;
    page.rows.reserve(result.items.size());
    for (const InventoryLedgerVo &row : result.items) {
        page.rows.append(
            {row.ledgerId, DesktopInventoryExport::cellsOf(DesktopInventoryLedger::fromRoot(row))});
    }
    co_return page;
}

} // namespace

DesktopInventoryExport::DesktopInventoryExport(std::shared_ptr<InventoryRepository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<InventoryRepository>())
{}

QString DesktopInventoryExport::listName()
{
    return QStringLiteral("库存流水");
}

QStringList DesktopInventoryExport::headers()
{
    return ledgerWorkbook().exportHeaders();
}

QStringList DesktopInventoryExport::cellsOf(const DesktopInventoryLedger &row)
{
    return ledgerWorkbook().exportCellsOf(row);
}

DesktopListExportDefinition DesktopInventoryExport::definition(DesktopInventoryFilter filter,
                                                               QString sortColumn,
                                                               QString sortDirection) const
{
    InventoryLedgerQuery query;
    query.pageSize = pageSize;
    // Trimmed here as well, since a filter can reach the export without passing through the
    // controller: " steel " asks for "steel".
    query.materialName = filter.materialName.trimmed();
    query.operationType = filter.operationCode();
    query.approveStatus = filter.approvalCode();
    query.beginTime = std::move(filter.beginTime);
    query.endTime = std::move(filter.endTime);
    query.orderByColumn = std::move(sortColumn);
    query.isAsc = std::move(sortDirection);

    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers();
    // Captures the API and the query, not this, so the definition may outlive the exporter. Each
    // call copies the captured query: loading page 3 sets pageNum on the copy alone, and the next
    // page starts from the same filter and sort.
    definition.loadPage = [api = m_repository->api(), query = std::move(query)](int pageNum) {
        return loadLedgerExportPage(api, query, pageNum);
    };
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopInventoryExport::build(DesktopInventoryFilter filter, DesktopListExport::CancelQuery isCancelled,
                              DesktopListExport::Progress onProgress, QString sortColumn,
                              QString sortDirection) const
{
    // A plain function that hands on the engine's task: the definition is complete before the call
    // returns, so the task doesn't need this object afterwards.
    return DesktopListExport::build(
        definition(std::move(filter), std::move(sortColumn), std::move(sortDirection)),
        std::move(isCancelled), std::move(onProgress));
}
