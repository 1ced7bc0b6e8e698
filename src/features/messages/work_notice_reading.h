#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// The lenient readings every notice value goes through: a notice never fails on odd values.
namespace WorkNoticeReading {

// No value gives the empty text; any other value its text form (a number its digits), trimmed.
QString text(const Json &value);
// The text when it is not empty, else none.
std::optional<QString> cleanText(const Json &value);
// A number's integer part, a text's parsed integer, a boolean as 1 or 0; the fallback otherwise.
qint64 integer(const Json &value, qint64 fallback = 0);

} // namespace WorkNoticeReading
