#pragma once

#include "core/tenant/erp_capability_set.h"

#include <QtCore/QString>

// How one cost kind takes part in a settlement.
enum class SettlementCostMode
{
    // The service computes it from the project's records; shown read-only, never sent.
    automatic,
    // Typed by the user and sent; evidence files may go with it.
    manual,
    // Not shown, counts as 0, not sent.
    hidden
};

// "SettlementCostMode." followed by the value's name.
QString settlementCostModeText(SettlementCostMode mode);

// The tenant's settlement rules: one mode per cost kind and three flags, decided once from its
// capability codes. Everything that shows, sends or checks a cost kind reads this value and never
// the codes themselves.
struct SettlementCapability
{
    bool manualSettlement = false;
    SettlementCostMode laborCost = SettlementCostMode::hidden;
    SettlementCostMode materialCost = SettlementCostMode::hidden;
    SettlementCostMode paymentAmount = SettlementCostMode::hidden;
    SettlementCostMode reimbursementAmount = SettlementCostMode::hidden;
    SettlementCostMode otherCost = SettlementCostMode::hidden;
    SettlementCostMode costEntryAmount = SettlementCostMode::hidden;
    SettlementCostMode allocatedCost = SettlementCostMode::hidden;
    bool performanceBonus = false;
    bool fullSuite = false;

    // The rules of the set; `av` takes either stock code as enough for the whole set. Never fails.
    static SettlementCapability from(const ErpCapabilitySet &codes, bool av = false);

    friend bool operator==(const SettlementCapability &, const SettlementCapability &) = default;
};

// The modes as the desktop page sees them, in its own declaration order.
enum class DesktopSettlementCostMode
{
    hidden,
    automatic,
    manual
};

// The desktop mode of the same name.
DesktopSettlementCostMode desktopSettlementCostModeFromRoot(SettlementCostMode mode);

// The desktop mirror of SettlementCapability, without the full-suite flag; made anew on each read.
struct DesktopSettlementCapability
{
    bool manualSettlement = false;
    DesktopSettlementCostMode laborCost = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode materialCost = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode paymentAmount = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode reimbursementAmount = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode otherCost = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode costEntryAmount = DesktopSettlementCostMode::hidden;
    DesktopSettlementCostMode allocatedCost = DesktopSettlementCostMode::hidden;
    bool performanceBonus = false;

    static DesktopSettlementCapability fromRoot(const SettlementCapability &capability);

    friend bool operator==(const DesktopSettlementCapability &,
                           const DesktopSettlementCapability &) = default;
};
