#pragma once

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <string>

// The wire format: keeps the service's key order and tells 1200 from 1200.0.
using Json = nlohmann::ordered_json;

// Instantiated once in json.cpp: every file uses this type, and instantiating its members in
// each of them costs more compile time than anything else they contain.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace JsonText {

inline QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}
inline std::string toStd(const QString &text)
{
    return text.toStdString();
}

// The shortest round-trip digits of a double, with ".0" added to a whole number ("100.0", "12.5").
QString formatDouble(double value);

// A value's text form as the service's clients print it: null gives "null", a text itself,
// numbers their digits (a floating-point number always with a fraction), containers their JSON.
QString textOf(const Json &value);

// As textOf, but a missing or null value gives the empty text: how list records read a cell.
QString textOrEmpty(const Json &value);

// The text form of an object's value under `key`; the fallback when the value is no object, or the
// key is absent or null: how detail dialogs read a loaded record.
QString memberTextOr(const Json &object, const char *key, const QString &fallback = {});

// The name of a value's type, for messages such as "响应不是 Map: List".
QString typeName(const Json &value);

// Parses text as JSON; throws FormatError with the parser's message when it is not JSON.
Json parse(const QByteArray &text);

} // namespace JsonText
