#pragma once

#include <QtCore/QString>

#include <optional>

// The inventory's one vocabulary of the ledger's codes; each screen decides what an unknown code shows.
namespace InventoryLabels {

// "入库" for "inbound", "出库" for "outbound".
std::optional<QString> operation(const QString &code);
// "未提交", "审批中", "已通过", "已驳回" for "not_submitted", "pending", "approved", "rejected".
std::optional<QString> approval(const QString &code);

} // namespace InventoryLabels
