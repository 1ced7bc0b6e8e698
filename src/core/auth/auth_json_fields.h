#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// Readers for the sign-in replies: a missing or null key is absent, a value of another type makes
// the reply malformed (TypeError naming the key and the type, never the value).
namespace AuthJson {

// Throws TypeError unless the data is a JSON object.
const Json &requireObject(const Json &data);
QString text(const Json &object, const char *key);
std::optional<QString> optionalText(const Json &object, const char *key);
qint64 integer(const Json &object, const char *key);
std::optional<bool> optionalBoolean(const Json &object, const char *key);

} // namespace AuthJson
