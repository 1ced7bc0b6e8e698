#include "core/json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace {

// Builds the tree from the parser's events and stops, answering false, at a container that would
// nest deeper than the bound (counting here costs nothing measurable, where a parser callback slows
// parsing by a third). An object's members are gathered while it is open and moved into it when it
// closes, into room for exactly them: the library's own builder inserts each member after a search
// of those before it, and each time an object grows it copies every key and value already in it
// (its members' keys are const, so they cannot be moved). A key given twice keeps its first place
// and takes its last value, as with the library's builder.
class BoundedTreeBuilder final
{
public:
    using string_t = Json::string_t;

    explicit BoundedTreeBuilder(Json &root)
        : m_root(root)
    {}

    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const string_t &) { return value(v); }
    bool string(string_t &v) { return value(v); }
    bool binary(Json::binary_t &v) { return value(std::move(v)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool key(string_t &name)
    {
        innermost().members.emplace_back(name, nullptr);
        return true;
    }
    bool end_object()
    {
        Open &object = innermost();
        moveMembers(object.members, *object.container->get_ptr<Json::object_t *>());
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array()
    {
        --m_depth;
        return true;
    }

    // Syntax errors and numbers beyond a double, as the library's exceptions.
    template <class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        throw error;
    }

private:
    using Members = std::vector<std::pair<string_t, Json>>;

    struct Open
    {
        Json *container = nullptr;
        // An open object's members so far; kept with its room for the next object at this depth.
        Members members;
    };

    Open &innermost() { return m_open[std::size_t(m_depth - 1)]; }

    // The value's place: the root, the end of the open array, or the member of the last key. A
    // container's place stays put while it is open, as nothing is added beside it meanwhile.
    template <typename Value>
    Json *place(Value &&v)
    {
        if (m_depth == 0) {
            m_root = Json(std::forward<Value>(v));
            return &m_root;
        }
        Open &open = innermost();
        if (open.container->is_array()) {
            return &open.container->emplace_back(std::forward<Value>(v));
        }
        Json &member = open.members.back().second;
        member = Json(std::forward<Value>(v));
        return &member;
    }

    template <typename Value>
    bool value(Value &&v)
    {
        place(std::forward<Value>(v));
        return true;
    }

    bool open(Json::value_t type)
    {
        if (m_depth == JsonText::maxParseDepth) {
            return false;
        }
        Json *const container = place(type);
        if (std::size_t(m_depth) == m_open.size()) {
            m_open.emplace_back();
        }
        m_open[std::size_t(m_depth)].container = container;
        ++m_depth;
        return true;
    }

    void moveMembers(Members &members, Json::object_t &object)
    {
        if (mayRepeatAKey(members)) {
            for (auto &[name, member] : members) {
                object[name] = std::move(member);
            }
        } else {
            object.reserve(members.size());
            for (auto &[name, member] : members) {
                object.emplace_back(std::move(name), std::move(member));
            }
        }
        members.clear();
    }

    // False when no two keys are equal; true when two hash alike, which is almost always a key given
    // twice. One pass over a small table of the keys' hashes instead of comparing every pair.
    bool mayRepeatAKey(const Members &members)
    {
        if (members.size() < 2) {
            return false;
        }
        std::size_t tableSize = 16;
        while (tableSize < 2 * members.size()) {
            tableSize *= 2;
        }
        m_hashes.assign(tableSize, 0);
        for (const auto &member : members) {
            const std::size_t raw = std::hash<std::string_view>()(member.first);
            // Zero marks a free entry.
            const std::size_t hash = raw | 1;
            std::size_t at = raw & (tableSize - 1);
            while (m_hashes[at] != 0) {
                if (m_hashes[at] == hash) {
                    return true;
                }
                at = (at + 1) & (tableSize - 1);
            }
            m_hashes[at] = hash;
        }
        return false;
    }

    Json &m_root;
    // The open containers, outermost first; entries past m_depth wait for deeper ones.
    std::vector<Open> m_open;
    int m_depth = 0;
    std::vector<std::size_t> m_hashes;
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
    BoundedTreeBuilder builder(result);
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

void putTrimmedText(Json &map, const char *key, const std::optional<QString> &value)
{
    if (value && !value->trimmed().isEmpty()) {
        map[key] = JsonText::toStd(value->trimmed());
    }
}
