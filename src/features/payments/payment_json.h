#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A payment detail map's "paymentId" as trimmed text; empty when absent, null or blank.
QString desktopPaymentDetailIdOf(const Json &detail);
