/*
 * Supplies the texts and rules for adjusting or clearing one stock row, and runs the chosen
 * action. A typed target passes parseTarget first and changesStock second; the action then goes
 * through run, which turns an exception into text and reloads the lists.
 */
#include "features/inventory/desktop_inventory_stock_actions.h"

#include "core/errors.h"

#include <exception>

namespace DesktopInventoryStockActions {

QString adjustHeading(const DesktopInventorySummary &row)
{
    return row.materialName + QStringLiteral("（") + row.unitName + QStringLiteral("）");
}

QString currentStockLine(const DesktopInventorySummary &row)
{
    return QStringLiteral("当前库存：") + row.currentStock.toFixed2();
}

QString targetPrefill(const DesktopInventorySummary &row)
{
    return row.currentStock.toFixed2();
}

std::optional<Decimal> parseTarget(const QString &text)
{
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    // Trailing zeros don't count as places: "5.100" strips to 5.1 and passes, while "5.125" keeps
    // three and is refused. The value returned is the parsed one, not the stripped one.
    if (!value || value->isNegative() || value->stripTrailingZeros().scale() > 2) {
        return std::nullopt;
    }
    return value;
}

bool changesStock(const DesktopInventorySummary &row, const Decimal &target)
{
    return target != row.currentStock;
}

bool canClear(const DesktopInventorySummary &row)
{
    return row.currentStock.signum() > 0;
}

QString clearQuestion(const DesktopInventorySummary &row)
{
    return QStringLiteral("确认清零“") + row.materialName +
           QStringLiteral("”的现有库存？将生成库存消耗流水。");
}

QCoro::Task<std::optional<QString>> run(std::function<QCoro::Task<void>()> action,
                                        QPointer<DesktopInventoryController> controller)
{
    std::optional<QString> failure;
    try {
        // The callable is a by-value parameter, so it lives in this frame and a coroutine lambda's
        // captures stay valid while its task is suspended.
        co_await action();
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    // The service may have moved stock before it refused, so both lists are read again either way.
    if (controller) {
        co_await controller->refreshSummary();
    }
    // Tested again, because the controller may be destroyed while the summary is being read.
    if (controller) {
        co_await controller->refreshLedgers();
    }
    co_return failure;
}

} // namespace DesktopInventoryStockActions
