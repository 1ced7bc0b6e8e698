#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// Writes the trimmed text under the key only when it has text once trimmed: the payment records
// leave their optional keys out rather than sending blanks.
void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value);

// A payment detail map's "paymentId" as trimmed text; empty when absent, null or blank.
QString desktopPaymentDetailIdOf(const Json &detail);
