#include "core/json_row_stream.h"

#include "core/json_bounded_builder.h"
#include "core/json_quick_reader.h"

#include <cstring>
#include <utility>

JsonRowTexts::JsonRowTexts(std::vector<std::string_view> keys)
    : m_keys(std::move(keys))
    , m_texts(m_keys.size())
{}

std::optional<QString> JsonRowTexts::optionalText(const char *key) const
{
    const std::string_view wanted(key);
    const std::size_t count = m_keys.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t at = (m_nextRead + step) % count;
        if (m_keys[at] == wanted) {
            m_nextRead = at + 1;
            return m_texts[at];
        }
    }
    return std::nullopt;
}

QString JsonRowTexts::text(const char *key) const
{
    return optionalText(key).value_or(QString());
}

std::optional<QString> JsonRowTexts::nonEmptyText(const char *key) const
{
    std::optional<QString> result = optionalText(key);
    if (result && result->isEmpty()) {
        return std::nullopt;
    }
    return result;
}

int JsonRowTexts::slotOf(std::string_view key) const
{
    const std::size_t count = m_keys.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t at = (m_nextSlot + step) % count;
        if (m_keys[at] == key) {
            m_nextSlot = at + 1;
            return int(at);
        }
    }
    return -1;
}

void JsonRowTexts::clear()
{
    for (std::optional<QString> &text : m_texts) {
        text.reset();
    }
}

void JsonRowTexts::set(int slot, std::optional<QString> text)
{
    m_texts[std::size_t(slot)] = std::move(text);
}

namespace {

// The parser's events split in two: those of the rows array go to the rows (each row's values as
// texts, a container value through a tree of its own, then its JSON), all others to the tree of the
// answer. Depth counts every open container, so the bound is the whole parse's.
class RowStreamHandler final
{
public:
    using string_t = Json::string_t;

    RowStreamHandler(Json &root, std::string_view arrayKey, const JsonRowStream &stream)
        : m_tree(root)
        , m_arrayKey(arrayKey)
        , m_stream(stream)
        , m_row(stream.keys)
    {}

    bool null() { return scalar(Json(nullptr), std::nullopt); }
    bool boolean(bool v) { return scalar(Json(v), v ? QStringLiteral("true") : QStringLiteral("false")); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v), QString::number(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v), QString::number(v)); }
    bool number_float(Json::number_float_t v, const string_t &)
    {
        return scalar(Json(v), JsonText::formatDouble(v));
    }
    bool string(string_t &v)
    {
        // A row's text goes straight into its field; no value is made for it.
        if (m_inArray && m_depth == rowDepth && m_element == Element::row) {
            if (m_slot >= 0) {
                m_row.set(m_slot, QString::fromUtf8(v.data(), qsizetype(v.size())));
            }
            return true;
        }
        return scalar(Json(std::move(v)), std::nullopt);
    }
    bool binary(Json::binary_t &v) { return scalar(Json(std::move(v)), std::nullopt); }

    bool start_object(std::size_t size) { return open(true, size); }
    bool start_array(std::size_t size) { return open(false, size); }
    bool end_object() { return close(true); }
    bool end_array() { return close(false); }

    bool key(string_t &name)
    {
        if (!m_inArray) {
            m_arrayNext = m_depth == 1 && name == m_arrayKey;
            return m_tree.key(name);
        }
        if (m_depth == rowDepth && m_element == Element::row) {
            m_slot = m_row.slotOf(name);
        } else if (m_nestedBuilder) {
            m_nestedBuilder->key(name);
        }
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error)
    {
        return m_tree.parse_error(position, token, error);
    }

private:
    // The depths while the rows array is open: between its elements, inside a row, inside a value of one.
    static constexpr int elementDepth = 2;
    static constexpr int rowDepth = 3;
    static constexpr int nestedDepth = 4;

    enum class Element
    {
        row,
        other
    };

    // A value: into the tree outside the rows array; inside it, a row's field (by its text, when one
    // was made: a null has none), an element that is no object, or part of a row's container value.
    bool scalar(Json value, std::optional<QString> text)
    {
        if (!m_inArray) {
            m_arrayNext = false;
            return add(m_tree, std::move(value));
        }
        if (m_depth == elementDepth) {
            m_stream.row(nullptr);
        } else if (m_depth == rowDepth && m_element == Element::row) {
            if (m_slot >= 0) {
                m_row.set(m_slot, value.is_null() ? std::nullopt
                                  : text          ? std::move(text)
                                                  : JsonText::textOf(value));
            }
        } else if (m_nestedBuilder) {
            add(*m_nestedBuilder, std::move(value));
        }
        return true;
    }

    static bool add(JsonBoundedTreeBuilder &builder, Json value)
    {
        switch (value.type()) {
        case Json::value_t::null:
            return builder.null();
        case Json::value_t::boolean:
            return builder.boolean(value.get<bool>());
        case Json::value_t::number_integer:
            return builder.number_integer(value.get<Json::number_integer_t>());
        case Json::value_t::number_unsigned:
            return builder.number_unsigned(value.get<Json::number_unsigned_t>());
        case Json::value_t::number_float:
            return builder.number_float(value.get<Json::number_float_t>(), {});
        case Json::value_t::string:
            return builder.string(value.get_ref<string_t &>());
        default:
            return builder.binary(value.get_ref<Json::binary_t &>());
        }
    }

    bool open(bool object, std::size_t size)
    {
        if (m_depth == JsonText::maxParseDepth) {
            return false;
        }
        if (!m_inArray) {
            const bool rows = m_arrayNext && !object;
            m_arrayNext = false;
            ++m_depth;
            if (!rows) {
                return object ? m_tree.start_object(size) : m_tree.start_array(size);
            }
            // The member stays in the tree, empty, so the answer's shape is checked as before.
            m_inArray = true;
            m_stream.restart();
            return m_tree.start_array(0) && m_tree.end_array();
        }
        if (m_depth == elementDepth) {
            m_element = object ? Element::row : Element::other;
            if (object) {
                m_row.clear();
                m_slot = -1;
            }
        } else if (m_depth == rowDepth && m_element == Element::row && m_slot >= 0) {
            m_nested = Json();
            m_nestedBuilder.emplace(m_nested);
        }
        ++m_depth;
        if (m_depth >= nestedDepth && m_nestedBuilder) {
            return object ? m_nestedBuilder->start_object(size) : m_nestedBuilder->start_array(size);
        }
        return true;
    }

    bool close(bool object)
    {
        --m_depth;
        if (!m_inArray) {
            return object ? m_tree.end_object() : m_tree.end_array();
        }
        if (m_depth < elementDepth) {
            // The rows array itself; its place in the tree was closed when it opened.
            m_inArray = false;
            return true;
        }
        if (m_depth == elementDepth) {
            m_stream.row(m_element == Element::row ? &m_row : nullptr);
            return true;
        }
        if (m_nestedBuilder) {
            object ? m_nestedBuilder->end_object() : m_nestedBuilder->end_array();
            if (m_depth == rowDepth) {
                m_nestedBuilder.reset();
                m_row.set(m_slot, JsonText::textOf(m_nested));
                m_nested = Json();
            }
        }
        return true;
    }

    JsonBoundedTreeBuilder m_tree;
    std::string_view m_arrayKey;
    const JsonRowStream &m_stream;
    JsonRowTexts m_row;
    int m_depth = 0;
    // The last key was the rows array's, at the root.
    bool m_arrayNext = false;
    bool m_inArray = false;
    Element m_element = Element::other;
    int m_slot = -1;
    // A row's value that is a container, built apart and kept as its JSON.
    Json m_nested;
    std::optional<JsonBoundedTreeBuilder> m_nestedBuilder;
};

} // namespace

namespace JsonText {

Json parseStreamingRows(std::string_view text, std::string_view arrayKey, const JsonRowStream &rows)
{
    Json result;
    rows.restart();
    {
        RowStreamHandler quick(result, arrayKey, rows);
        if (JsonQuickReader::read(text, quick)) {
            return result;
        }
    }
    // The library reads it from the start, and words any failure; the rows read so far are dropped.
    result = Json();
    rows.restart();
    RowStreamHandler handler(result, arrayKey, rows);
    parseWith(text, handler);
    return result;
}

} // namespace JsonText
