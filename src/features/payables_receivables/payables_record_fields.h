#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

// The lenient value reads of the batch payment and receipt mark records.
namespace PayablesRecordFields {

// None for a missing or null value, else its text form (a number as its decimal text).
std::optional<QString> readText(const Json &value);
// An integer as it is, another number truncated toward zero, else the text form read as a decimal
// integer; none when that fails or the value is missing.
std::optional<qint64> readInt(const Json &value);

} // namespace PayablesRecordFields
