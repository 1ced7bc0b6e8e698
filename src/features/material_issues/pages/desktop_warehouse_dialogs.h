#pragma once

#include "features/material_issues/material_stock_preview_item_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopWarehouseInController;
class DesktopWarehouseOutController;
class QWidget;

// The outbound and inbound forms in a modal dialog. Without a controller the form makes one and
// disposes it when the dialog has closed. Completes with true when the application was saved; a close
// with unsaved changes asks first ("放弃新增出库？", "放弃修改出库申请？" and the inbound twins).
QCoro::Task<bool> showDesktopWarehouseOutDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopWarehouseOutController *controller,
                                                std::optional<QString> editIssueId);
QCoro::Task<bool> showDesktopWarehouseInDialog(std::function<bool()> canSubmit, QWidget *context,
                                               DesktopWarehouseInController *controller,
                                               std::optional<QString> editIssueId);

// The question of an av outbound save whose rows fall below their safety stock, over the context
// ("低于安全库存，继续出库？"): true when "确认出库" answered it.
QCoro::Task<bool> askDesktopSafetyStock(QWidget *context, QList<MaterialStockPreviewItemVo> rows);
// The question's text: one line per row.
QString desktopSafetyStockText(const QList<MaterialStockPreviewItemVo> &rows);
