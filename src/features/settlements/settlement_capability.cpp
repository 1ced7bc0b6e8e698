/*
 * Decides from a tenant's capability codes how each cost kind takes part in a settlement, and
 * mirrors the result for the desktop page. The codes are first read into flags, from which the
 * modes are derived through one shared precedence rule. The order matters: the bonus flag feeds
 * the full-suite flag, which in turn decides the mode of the other cost. The mirror is a plain
 * copy and takes no decisions.
 */
#include "features/settlements/settlement_capability.h"

namespace {

const QString manualSettlementCode = QStringLiteral("manual_settlement");
const QString productionReportCode = QStringLiteral("production_report");
const QString materialIssueCode = QStringLiteral("material_issue");
const QString inventoryLedgerCode = QStringLiteral("inventory_ledger");
const QString projectPaymentCode = QStringLiteral("project_payment");
const QString projectCostEntryCode = QStringLiteral("project_cost_entry");
const QString adminPaymentCode = QStringLiteral("admin_payment");
const QString performanceBonusCode = QStringLiteral("performance_bonus");
const QString allocatedExpenseCode = QStringLiteral("allocated_expense");

// Automatic wins when both hold. A caller passes false for a mode that its cost kind cannot have.
SettlementCostMode modeOf(bool automatic, bool manual)
{
    if (automatic) {
        return SettlementCostMode::automatic;
    }
    return manual ? SettlementCostMode::manual : SettlementCostMode::hidden;
}

} // namespace

QString settlementCostModeText(SettlementCostMode mode)
{
    switch (mode) {
    case SettlementCostMode::automatic:
        return QStringLiteral("SettlementCostMode.automatic");
    case SettlementCostMode::manual:
        return QStringLiteral("SettlementCostMode.manual");
    case SettlementCostMode::hidden:
        // Hidden leaves the switch and shares the final return with a value outside the enum.
        // Without a default label, a compiler can still warn when a new mode is not handled.
        break;
    }
    return QStringLiteral("SettlementCostMode.hidden");
}

SettlementCapability SettlementCapability::from(const ErpCapabilitySet &codes, bool av)
{
    const bool manual = codes.has(manualSettlementCode);
    const bool production = codes.has(productionReportCode);
    // Either stock code is enough for an automatic material cost, even where the full suite asks
    // for both.
    const bool stock = codes.hasAny({materialIssueCode, inventoryLedgerCode});
    const bool projectPayment = codes.has(projectPaymentCode);
    const bool costEntry = codes.has(projectCostEntryCode);
    const bool adminPayment = codes.has(adminPaymentCode);

    SettlementCapability capability;
    capability.manualSettlement = manual;
    // A tenant that settles by hand never has the bonus part, whatever else it holds.
    capability.performanceBonus = codes.has(performanceBonusCode) && !manual;
    // With manual settlement the full-suite flag keeps its default of false. The av branch reads
    // the bonus flag, so that one must be set before.
    if (!manual) {
        // The factory needs both stock modules for the whole set; the av domain either one.
        capability.fullSuite =
            av ? projectPayment && adminPayment && production && stock && capability.performanceBonus
               : codes.hasAll({projectPaymentCode, adminPaymentCode, productionReportCode, materialIssueCode,
                               inventoryLedgerCode, performanceBonusCode});
    }
    // A tenant with both manual_settlement and production_report gets an automatic labour cost;
    // with manual_settlement alone the cost is typed.
    capability.laborCost = modeOf(production, manual);
    capability.materialCost = modeOf(stock, manual);
    // Payments, reimbursements, cost entries and allocated costs are either automatic or hidden;
    // manual settlement does not make them typed.
    capability.paymentAmount = modeOf(projectPayment, false);
    capability.reimbursementAmount = modeOf(adminPayment || costEntry, false);
    // The other cost has no automatic source. A factory tenant with all six codes types it;
    // without inventory_ledger it is hidden, while material_issue still keeps the material cost
    // automatic.
    capability.otherCost = modeOf(false, manual || capability.fullSuite);
    capability.costEntryAmount = modeOf(costEntry, false);
    capability.allocatedCost = modeOf(codes.has(allocatedExpenseCode), false);
    return capability;
}

// Mapped by name because the two enums order their values differently: automatic is 0 in one and 1
// in the other, so a cast would turn automatic into hidden.
DesktopSettlementCostMode desktopSettlementCostModeFromRoot(SettlementCostMode mode)
{
    switch (mode) {
    case SettlementCostMode::automatic:
        return DesktopSettlementCostMode::automatic;
    case SettlementCostMode::manual:
        return DesktopSettlementCostMode::manual;
    case SettlementCostMode::hidden:
        break;
    }
    return DesktopSettlementCostMode::hidden;
}

// A field added to both structs must be copied here too, or the page sees its default. The
// full-suite flag is not carried over; its effect arrives through the other cost's mode.
DesktopSettlementCapability DesktopSettlementCapability::fromRoot(const SettlementCapability &capability)
{
    DesktopSettlementCapability mirror;
    mirror.manualSettlement = capability.manualSettlement;
    mirror.laborCost = desktopSettlementCostModeFromRoot(capability.laborCost);
    mirror.materialCost = desktopSettlementCostModeFromRoot(capability.materialCost);
    mirror.paymentAmount = desktopSettlementCostModeFromRoot(capability.paymentAmount);
    mirror.reimbursementAmount = desktopSettlementCostModeFromRoot(capability.reimbursementAmount);
    mirror.otherCost = desktopSettlementCostModeFromRoot(capability.otherCost);
    mirror.costEntryAmount = desktopSettlementCostModeFromRoot(capability.costEntryAmount);
    mirror.allocatedCost = desktopSettlementCostModeFromRoot(capability.allocatedCost);
    mirror.performanceBonus = capability.performanceBonus;
    return mirror;
}
