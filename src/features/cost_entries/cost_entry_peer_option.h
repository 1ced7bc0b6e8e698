#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One peer company an av cost can be settled through.
struct CostEntryPeerOption
{
    QString id;
    QString customerShortName;
    QString bankName;
    QString bankAccount;

    // "profileId" by the required-id reader; every text unchanged, empty when absent.
    static CostEntryPeerOption fromJson(const Json &map);

    friend bool operator==(const CostEntryPeerOption &, const CostEntryPeerOption &) = default;
};
