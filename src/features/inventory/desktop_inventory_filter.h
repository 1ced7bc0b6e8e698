#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The ledger's operation filter.
enum class DesktopInventoryOperation
{
    inbound,
    outbound
};

// The ledger's approval status filter.
enum class DesktopInventoryApprovalStatus
{
    notSubmitted,
    pending,
    approved,
    rejected
};

namespace DesktopInventoryCodes {

// The wire code ("inbound", "outbound") and label ("入库", "出库").
QString value(DesktopInventoryOperation operation);
QString label(DesktopInventoryOperation operation);
// The wire code ("not_submitted", "pending", "approved", "rejected") and label.
QString value(DesktopInventoryApprovalStatus status);
QString label(DesktopInventoryApprovalStatus status);
// Every value in its order.
const QList<DesktopInventoryOperation> &operations();
const QList<DesktopInventoryApprovalStatus> &approvalStatuses();
// The value of a wire code; none for any other text.
std::optional<DesktopInventoryOperation> operationOf(const QString &code);
std::optional<DesktopInventoryApprovalStatus> approvalStatusOf(const QString &code);

} // namespace DesktopInventoryCodes

// The filter of the inventory lists as the screens hold it.
struct DesktopInventoryFilter
{
    QString materialName;
    std::optional<DesktopInventoryOperation> operation;
    std::optional<DesktopInventoryApprovalStatus> approvalStatus;
    // "YYYY-MM-DD HH:MM:SS".
    std::optional<QString> beginTime;
    std::optional<QString> endTime;

    // No material name, operation or approval status; the local year of the app clock's now, from
    // "-01-01 00:00:00" to "-12-31 23:59:59".
    static DesktopInventoryFilter currentYear();

    // The wire codes the lists send; empty when none is chosen.
    QString operationCode() const;
    QString approvalCode() const;

    friend bool operator==(const DesktopInventoryFilter &, const DesktopInventoryFilter &) = default;
};
