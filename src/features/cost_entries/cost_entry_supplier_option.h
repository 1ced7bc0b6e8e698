#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One enabled supplier a supplier-credit cost can be owed to.
struct CostEntrySupplierOption
{
    QString id;
    QString partnerName;
    std::optional<QString> principalName;
    std::optional<QString> contactPhone;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;

    // "partnerId" by the required-id reader; the name unchanged, empty when absent; the other four
    // texts absent when absent or null.
    static CostEntrySupplierOption fromJson(const Json &map);
    // What a list of suppliers shows: the partner name, then " · " and the non-blank bank name,
    // principal and phone.
    QString menuLabel() const;

    friend bool operator==(const CostEntrySupplierOption &, const CostEntrySupplierOption &) = default;
};
