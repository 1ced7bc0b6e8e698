#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One cost type the cost entry form offers.
struct CostEntryTypeOption
{
    QString id;
    // Kept as sent (not trimmed).
    QString typeName;
    // The entry type code the type belongs to, as sent.
    QString entryType;

    // A reserve-fund loan: paid in cash, and offered under both entry types in the av domain.
    bool isReserveLoan() const;

    // "typeId" by the required-id reader; the texts unchanged, empty when absent.
    static CostEntryTypeOption fromJson(const Json &map);

    friend bool operator==(const CostEntryTypeOption &, const CostEntryTypeOption &) = default;
};
