#include "core/json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace {

// The library's own tree builder, stopping at a container that would nest deeper than the bound.
// Counting in the builder costs nothing measurable, where a parser callback slows parsing by a
// third (seen here on a 2 MB page of a list).
class DepthBoundTreeBuilder final : public nlohmann::detail::json_sax_dom_parser<Json>
{
    using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit DepthBoundTreeBuilder(Json &root)
        : Builder(root, true)
    {}

    bool start_object(std::size_t size) { return enter() && Builder::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Builder::start_array(size); }
    bool end_object()
    {
        --m_depth;
        return Builder::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Builder::end_array();
    }

private:
    bool enter() { return ++m_depth <= JsonText::maxParseDepth; }

    int m_depth = 0;
};

} // namespace

namespace JsonText {

QString formatDouble(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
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
    DepthBoundTreeBuilder builder(result);
    bool complete = false;
    try {
        // The builder throws on syntax errors and numbers beyond a double; it stops, answering
        // false, only at too deep a nesting.
        complete = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const Json::parse_error &e) {
        throw FormatError(QStringLiteral("第 %1 个字节处格式错误").arg(e.byte));
    } catch (const Json::out_of_range &) {
        throw FormatError(QStringLiteral("数字超出范围"));
    } catch (const Json::exception &) {
        throw FormatError(QStringLiteral("无法读取"));
    }
    if (!complete) {
        throw FormatError(QStringLiteral("嵌套超过 %1 层").arg(maxParseDepth));
    }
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
