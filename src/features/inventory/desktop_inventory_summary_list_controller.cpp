/*
 * Plugs the stock summary into the shared list: page reads go to the repository, while detail and
 * removal requests are answered with an error.
 */
#include "features/inventory/desktop_inventory_summary_list_controller.h"

#include "core/errors.h"

namespace {

DesktopListSortRule summarySortRule()
{
    // No column is named here; the rule carries just the text for a refused sort.
    DesktopListSortRule rule;
    rule.unknownColumnText = QStringLiteral("库存余量不能排序");
    return rule;
}

} // namespace

DesktopInventorySummaryListController::DesktopInventorySummaryListController(
    std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : DesktopListController(InventorySummaryQuery{}, summarySortRule(), parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<InventoryRepository>())
{}

QCoro::Task<DesktopInventorySummaryListController::Result>
DesktopInventorySummaryListController::fetchPage(InventorySummaryQuery query)
{
    // The static coroutine holds the repository itself, so a running read needs nothing from the
    // controller.
    return readPage(m_repository, std::move(query));
}

QCoro::Task<InventorySummaryVo> DesktopInventorySummaryListController::fetchDetail(QString)
{
    // The stock rows open no detail: the page acts on the row itself.
    throw StateError(QStringLiteral("库存余量没有详情"));
    // Never reached, but it makes the function a coroutine, so the error travels in the task and
    // is thrown where the task is awaited, not at the call.
    co_return {};
}

QCoro::Task<void> DesktopInventorySummaryListController::fetchRemoval(QStringList, bool)
{
    throw StateError(deleteRefusedText());
    // Unreachable for the same reason as in fetchDetail: it puts the refusal into the task.
    co_return;
}

QString DesktopInventorySummaryListController::failureText(const std::exception_ptr &failure) const
{
    return AppError::messageOf(failure);
}

QCoro::Task<DesktopInventorySummaryListController::Result>
DesktopInventorySummaryListController::readPage(std::shared_ptr<InventoryRepository> repository,
                                                InventorySummaryQuery query)
{
    InventoryPageResult<InventorySummaryVo> page = co_await repository->loadSummaryPage(std::move(query));
    co_return Result{std::move(page.items), page.total};
}
