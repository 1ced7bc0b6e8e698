#pragma once

#include "core/decimal.h"
#include "features/inventory/desktop_inventory_summary.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// "修改库存": the material and unit, "当前库存：" with the stock, and "目标库存" prefilled with the stock
// with two places. "确定" closes with the target only while the text is one the stock actions accept
// (else it does nothing, without a message); "取消", the close control and Escape give none.
QCoro::Task<std::optional<Decimal>> showDesktopInventoryAdjustDialog(QWidget *context,
                                                                     DesktopInventorySummary row);

// "清零库存" with the question naming the material, "确认清零" answering yes; dismissing answers no.
QCoro::Task<bool> showDesktopInventoryClearDialog(QWidget *context, DesktopInventorySummary row);
