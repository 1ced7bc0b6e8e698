#pragma once

#include "core/json.h"

#include <QtCore/QString>

// Whether a cost is booked against one project or is a cost of the company itself.
enum class CostEntryType
{
    projectPayment,
    adminPayment
};

// "project_payment" or "admin_payment".
QString costEntryTypeCode(CostEntryType type);
// "admin_payment" gives adminPayment; any other text, an absent value included, projectPayment.
CostEntryType costEntryTypeFromCode(const QString &code);
// The value's text read as a code; codes are compared exactly (capitals are another code).
CostEntryType costEntryTypeFromJson(const Json &value);
