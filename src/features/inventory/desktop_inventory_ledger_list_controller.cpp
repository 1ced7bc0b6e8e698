/*
 * Supplies the shared list controller with what is particular to the stock ledger: its sort rule,
 * its queries, its reads and its failure text. The fetch overrides pass the repository to static
 * coroutines, which work without the controller once started. The list begins with an empty query,
 * while initialQuery() gives the current year, sorted.
 */
#include "features/inventory/desktop_inventory_ledger_list_controller.h"

#include "core/errors.h"
#include "features/inventory/desktop_inventory_filter.h"
#include "features/inventory/desktop_inventory_page_columns.h"

DesktopInventoryLedgerListController::DesktopInventoryLedgerListController(
    std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : DesktopListController(InventoryLedgerQuery{}, sortRule(), parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<InventoryRepository>())
{}

DesktopListSortRule DesktopInventoryLedgerListController::sortRule()
{
    DesktopListSortRule rule;
    // Taken from the ledger page's column definitions, so the names accepted for sorting follow
    // the columns the page declares.
    rule.columns = DesktopInventoryPageColumns::ledger().columns().sortNames();
    rule.defaultColumn = QStringLiteral("createTime");
    rule.defaultDirection = descending;
    rule.unknownColumnText = QStringLiteral("库存流水不能按此列排序");
    rule.cyclesThroughUnsorted = true;
    return rule;
}

InventoryLedgerQuery DesktopInventoryLedgerListController::yearQuery(int pageSize)
{
    // Worked out on each call, so a reset after New Year moves to the new year. In 2025 the range
    // runs from "2025-01-01 00:00:00" to "2025-12-31 23:59:59".
    const DesktopInventoryFilter year = DesktopInventoryFilter::currentYear();
    InventoryLedgerQuery query;
    query.pageSize = pageSize;
    query.beginTime = year.beginTime;
    query.endTime = year.endTime;
    // The same column and direction as the defaults in sortRule(); change them together.
    query.orderByColumn = QStringLiteral("createTime");
    query.isAsc = descending;
    return query;
}

QCoro::Task<DesktopInventoryLedgerListController::Result>
DesktopInventoryLedgerListController::fetchPage(InventoryLedgerQuery query)
{
    // Not a coroutine itself: it copies the shared pointer into the task's arguments while the
    // controller still exists.
    return readPage(m_repository, std::move(query));
}

QCoro::Task<InventoryLedgerVo> DesktopInventoryLedgerListController::fetchDetail(QString id)
{
    return readDetail(m_repository, std::move(id));
}

QCoro::Task<void> DesktopInventoryLedgerListController::fetchRemoval(QStringList, bool)
{
    // Ledger rows are never deleted; isRemovable refuses every row before this is reached.
    throw StateError(deleteRefusedText());
    // Not reached, yet needed: it makes the function a coroutine, so the StateError is kept in the
    // task and appears when that is awaited, not at the call.
    co_return;
}

InventoryLedgerQuery DesktopInventoryLedgerListController::initialQuery() const
{
    return yearQuery();
}

QString DesktopInventoryLedgerListController::failureText(const std::exception_ptr &failure) const
{
    return AppError::messageOf(failure);
}

QCoro::Task<DesktopInventoryLedgerListController::Result>
DesktopInventoryLedgerListController::readPage(std::shared_ptr<InventoryRepository> repository,
                                               InventoryLedgerQuery query)
{
    // The load keeps its repository alive should the controller go first.
    InventoryPageResult<InventoryLedgerVo> page = co_await repository->loadLedgerPage(std::move(query));
    co_return Result{std::move(page.items), page.total};
}

QCoro::Task<InventoryLedgerVo>
DesktopInventoryLedgerListController::readDetail(std::shared_ptr<InventoryRepository> repository, QString id)
{
    InventoryLedgerVo row = co_await repository->loadLedgerDetail(id);
    // Compared after the await, which is why id is a by-value parameter held by the coroutine.
    // Asking for "7" and receiving "8" throws, and the other row is not returned.
    if (row.ledgerId != id) {
        throw StateError(QStringLiteral("库存流水详情身份不一致"));
    }
    co_return row;
}
