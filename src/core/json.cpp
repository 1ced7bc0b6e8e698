#include "core/json.h"

#include "core/errors.h"
#include "core/json_bounded_builder.h"
#include "core/json_quick_reader.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace JsonText {

QString formatDouble(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // The shortest digits and their exponent, then placed as the ordinary text form places them.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, size_t(written.ptr - buffer));
    const size_t e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    const bool negative = mantissa.front() == '-';
    if (negative) {
        mantissa.remove_prefix(1);
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (exponent < -6 || exponent >= 21) {
        return sign + QString::fromLatin1(mantissa) + QLatin1Char('e') +
               (exponent > 0 ? QStringLiteral("+") : QString()) + QString::number(exponent);
    }
    QString digits = QString::fromLatin1(mantissa);
    digits.remove(QLatin1Char('.'));
    // The point goes after exponent + 1 digits.
    const int point = exponent + 1;
    if (point <= 0) {
        return sign + QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    }
    if (point >= digits.size()) {
        return sign + digits + QString(point - digits.size(), QLatin1Char('0')) + QStringLiteral(".0");
    }
    return sign + digits.left(point) + QLatin1Char('.') + digits.mid(point);
}

QString textOf(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return formatDouble(value.get<double>());
    default:
        return toQString(value.dump());
    }
}

QString textOrEmpty(const Json &value)
{
    return value.is_null() ? QString() : textOf(value);
}

QString memberTextOr(const Json &object, const char *key, const QString &fallback)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null()) {
        return fallback;
    }
    return textOf(object[key]);
}

std::string canonicalText(const Json &value)
{
    // The plain JSON type keeps its objects' members sorted.
    return nlohmann::json(value).dump();
}

QString typeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("Null");
    case Json::value_t::string:
        return QStringLiteral("String");
    case Json::value_t::boolean:
        return QStringLiteral("bool");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("int");
    case Json::value_t::number_float:
        return QStringLiteral("double");
    case Json::value_t::array:
        return QStringLiteral("List<dynamic>");
    case Json::value_t::object:
        return QStringLiteral("Map<String, dynamic>");
    default:
        return QStringLiteral("Object");
    }
}

Json parse(std::string_view text)
{
    Json result;
    {
        JsonBoundedTreeBuilder quick(result);
        if (JsonQuickReader::read(text, quick)) {
            return result;
        }
    }
    // The library reads it from the start, and words any failure.
    result = Json();
    JsonBoundedTreeBuilder builder(result);
    parseWith(text, builder);
    return result;
}

Json parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())));
}

Json parse(const char *text)
{
    return parse(std::string_view(text));
}

std::optional<Json> tryParse(std::string_view text)
{
    try {
        return parse(text);
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

std::optional<Json> tryParse(const QByteArray &text)
{
    return tryParse(std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace JsonText

void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty()) {
        map[key] = JsonText::toStd(value->trimmed());
    }
}
