/*
 * Maps the two filter enums to wire codes and labels and back, and builds the current year's
 * filter. Within the namespace value() holds the codes: label() looks its text up by that code,
 * and the reverse lookups walk the value lists and compare codes. A new enumerator therefore needs
 * both its code in value() and its place in the list.
 */
#include "features/inventory/desktop_inventory_filter.h"

#include "core/time/app_clock.h"
#include "features/inventory/inventory_labels.h"

namespace DesktopInventoryCodes {

QString value(DesktopInventoryOperation operation)
{
    // Whatever is not inbound gets "outbound", so a third operation would need a branch of its own
    // here.
    return operation == DesktopInventoryOperation::inbound ? QStringLiteral("inbound")
                                                           : QStringLiteral("outbound");
}

QString label(DesktopInventoryOperation operation)
{
    return InventoryLabels::operation(value(operation)).value_or(QString());
}

QString value(DesktopInventoryApprovalStatus status)
{
    switch (status) {
    case DesktopInventoryApprovalStatus::notSubmitted:
        return QStringLiteral("not_submitted");
    case DesktopInventoryApprovalStatus::pending:
        return QStringLiteral("pending");
    case DesktopInventoryApprovalStatus::approved:
        return QStringLiteral("approved");
    case DesktopInventoryApprovalStatus::rejected:
        return QStringLiteral("rejected");
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new status has no case.
    return {};
}

QString label(DesktopInventoryApprovalStatus status)
{
    // A code without a label gives an empty text here, whereas a ledger row falls back to showing
    // the code.
    return InventoryLabels::approval(value(status)).value_or(QString());
}

const QList<DesktopInventoryOperation> &operations()
{
    static const QList<DesktopInventoryOperation> all{DesktopInventoryOperation::inbound,
                                                      DesktopInventoryOperation::outbound};
    return all;
}

const QList<DesktopInventoryApprovalStatus> &approvalStatuses()
{
    // approvalStatusOf() searches this list, so a status left out of it is not recognised even
    // when value() knows its code.
    static const QList<DesktopInventoryApprovalStatus> all{
        DesktopInventoryApprovalStatus::notSubmitted, DesktopInventoryApprovalStatus::pending,
        DesktopInventoryApprovalStatus::approved, DesktopInventoryApprovalStatus::rejected};
    return all;
}

std::optional<DesktopInventoryOperation> operationOf(const QString &code)
{
    for (DesktopInventoryOperation operation : operations()) {
        // The match is exact and case-sensitive: "inbound" is found, while "Inbound" or an empty
        // text ends in nullopt.
        if (value(operation) == code) {
            return operation;
        }
    }
    return std::nullopt;
}

std::optional<DesktopInventoryApprovalStatus> approvalStatusOf(const QString &code)
{
    for (DesktopInventoryApprovalStatus status : approvalStatuses()) {
        if (value(status) == code) {
            return status;
        }
    }
    return std::nullopt;
}

} // namespace DesktopInventoryCodes

DesktopInventoryFilter DesktopInventoryFilter::currentYear()
{
    // The year is read once, so both bounds name the same year even when the call falls on
    // midnight of New Year. Padding keeps the four digits of the time format: 987 would become
    // "0987".
    const QString year = QString::number(AppClock::today().year()).rightJustified(4, QLatin1Char('0'));
    DesktopInventoryFilter filter;
    filter.beginTime = year + QStringLiteral("-01-01 00:00:00");
    filter.endTime = year + QStringLiteral("-12-31 23:59:59");
    return filter;
}

QString DesktopInventoryFilter::operationCode() const
{
    return operation ? DesktopInventoryCodes::value(*operation) : QString();
}

QString DesktopInventoryFilter::approvalCode() const
{
    return approvalStatus ? DesktopInventoryCodes::value(*approvalStatus) : QString();
}
