#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A supplier as the payment forms' supplier selector offers it; the selector's other keys
// (principal, phone, tax number) are not read.
struct SupplierVo
{
    // "partnerId", read as an id.
    QString supplierId;
    // "partnerName", empty when absent.
    QString supplierName;
    // Absent when the row has none, which is not the same as an empty text.
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;

    static SupplierVo fromJson(const Json &map);

    friend bool operator==(const SupplierVo &, const SupplierVo &) = default;
};
