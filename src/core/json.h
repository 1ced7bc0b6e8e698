#pragma once

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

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

// A double as a number's ordinary text: the shortest digits that read back as the same double, written
// out as a decimal with ".0" added to a whole number ("100.0", "12.5", "500000.0"), in exponent form
// only under one millionth ("1e-7") and from 1e21 up ("1e+21").
QString formatDouble(double value);

// A value's text form as the service's clients print it: null gives "null", a text itself,
// numbers their digits (a floating-point number always with a fraction), containers their JSON.
QString textOf(const Json &value);

// As textOf, but a missing or null value gives the empty text: how list records read a cell.
QString textOrEmpty(const Json &value);

// The text form of an object's value under `key`; the fallback when the value is no object, or the
// key is absent or null: how detail dialogs read a loaded record.
QString memberTextOr(const Json &object, const char *key, const QString &fallback = {});

// The value's compact text with every object's members sorted by key, so that two values differing
// only in member order give one text.
std::string canonicalText(const Json &value);

// The name of a value's type, for messages such as "响应不是 Map: List".
QString typeName(const Json &value);

// How deep arrays and objects may nest in a JSON text the client reads from outside the process
// (replies, stored sessions, texts inside replies). Copying, dumping and walking a value recurse once
// per level, so this bound is what keeps them within a thread's stack (a Windows thread has 1 MB).
inline constexpr int maxParseDepth = 128;

// Parses text as JSON, nested at most maxParseDepth deep. Any failure, a syntax error, a number
// beyond a double or too deep a nesting, is a FormatError with a text of its own, never the
// library's exception. Every JSON text from outside the process is parsed here.
Json parse(std::string_view text);
Json parse(const QByteArray &text);
Json parse(const char *text);
// As parse, with none where parse fails: for texts that may or may not be JSON.
std::optional<Json> tryParse(std::string_view text);
std::optional<Json> tryParse(const QByteArray &text);

} // namespace JsonText

// Writes the trimmed text under the key only when it has text once trimmed: records that leave their
// optional keys out rather than send blanks (payments, cost entries, settlements).
void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value);
