#pragma once

#include "core/decimal.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/desktop_inventory_summary.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The av stock adjustment and clearing as the stock page offers them, apart from any widget.
namespace DesktopInventoryStockActions {

// The adjust dialog's heading: the name, "（", the unit and "）".
QString adjustHeading(const DesktopInventorySummary &row);
// "当前库存：" and the stock with two places.
QString currentStockLine(const DesktopInventorySummary &row);
// The target field's first text: the stock with two places.
QString targetPrefill(const DesktopInventorySummary &row);
// The target the dialog closes with: the trimmed text as a decimal of at least 0 with at most two
// places; none for anything else (the dialog then stays open, without a message).
std::optional<Decimal> parseTarget(const QString &text);
// A confirmed target is sent only when it differs from the exact stock, not from its two-place text.
bool changesStock(const DesktopInventorySummary &row, const Decimal &target);
// Clearing is offered only for a stock above zero.
bool canClear(const DesktopInventorySummary &row);
// "确认清零“", the name and "”的现有库存？将生成库存消耗流水。".
QString clearQuestion(const DesktopInventorySummary &row);

// Runs the adjustment or clearing and then reloads the controller's summary and, after it, its
// ledger, whether the action succeeded or failed: a failure is answered with its text form, for the
// page's error toast, instead of being thrown.
QCoro::Task<std::optional<QString>> run(std::function<QCoro::Task<void>()> action,
                                        QPointer<DesktopInventoryController> controller);

} // namespace DesktopInventoryStockActions
