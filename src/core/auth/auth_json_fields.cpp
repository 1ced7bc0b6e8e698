/*
 * Reads typed fields out of sign-in replies. A key is looked up through `present`, which folds a
 * missing key and a null into one case; a value that is there must have the exact JSON type, or
 * `wrongType` throws. Nothing is converted, so the text "5" is no integer.
 */
#include "core/auth/auth_json_fields.h"

#include "core/errors.h"

#include <limits>

namespace {

const Json *present(const Json &object, const char *key)
{
    // On a value that is no object `find` yields `end()`, so an array reads as having no keys;
    // `requireObject` is what rejects it.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void wrongType(const Json &value, const char *expected, const char *key)
{
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                        .arg(JsonText::typeName(value), QLatin1String(expected), QLatin1String(key)));
}

} // namespace

namespace AuthJson {

const Json &requireObject(const Json &data)
{
    if (!data.is_object()) {
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'")
                            .arg(JsonText::typeName(data)));
    }
    return data;
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(*value, "String?", key);
    }
    return JsonText::toQString(value->get_ref<const std::string &>());
}

QString text(const Json &object, const char *key)
{
    // A missing key and an empty text look alike here; `optionalText` tells them apart.
    return optionalText(object, key).value_or(QString());
}

qint64 integer(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value) {
        return 0;
    }
    if (!value->is_number_integer()) {
        wrongType(*value, "int?", key);
    }
    // An unsigned value can pass the integer test and still not fit: 9223372036854775807 is
    // accepted, while 9223372036854775808 would turn negative in the conversion below.
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
        wrongType(*value, "int?", key);
    }
    return value->get<qint64>();
}

std::optional<bool> optionalBoolean(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        wrongType(*value, "bool?", key);
    }
    return value->get<bool>();
}

} // namespace AuthJson
