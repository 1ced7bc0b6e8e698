#include "features/inventory/desktop_inventory_export.h"

namespace {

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
    return {QStringLiteral("物料名称"), QStringLiteral("单位"),       QStringLiteral("项目名称"),
            QStringLiteral("客户名称"), QStringLiteral("项目负责人"), QStringLiteral("操作类型"),
            QStringLiteral("申领人"),   QStringLiteral("变动数量"),   QStringLiteral("当前库存"),
            QStringLiteral("单价"),     QStringLiteral("总金额"),     QStringLiteral("审批状态"),
            QStringLiteral("创建时间")};
}

QStringList DesktopInventoryExport::cellsOf(const DesktopInventoryLedger &row)
{
    return {row.materialName,
            row.unitName,
            row.projectName,
            row.clientName,
            row.projectManagerName,
            row.operationLabel,
            row.createByName,
            row.quantity.toFixed2(),
            row.currentStock.toFixed2(),
            row.unitPrice.toFixed2(),
            row.totalAmount.toFixed2(),
            row.approvalLabel,
            row.createTime};
}

DesktopListExportDefinition DesktopInventoryExport::definition(DesktopInventoryFilter filter,
                                                               QString sortColumn,
                                                               QString sortDirection) const
{
    InventoryLedgerQuery query;
    query.pageSize = pageSize;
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
    return DesktopListExport::build(
        definition(std::move(filter), std::move(sortColumn), std::move(sortDirection)),
        std::move(isCancelled), std::move(onProgress));
}
