#pragma once

// The bounded tree builder every JSON text from outside the process is parsed with, and the mapping
// of the parser's failures to this system's texts: shared by the whole-tree parse and the readers
// that hand part of a text to the caller as it is parsed. Only their sources include this.

#include "core/errors.h"
#include "core/json.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds the tree from the parser's events and stops, answering false, at a container that would
// nest deeper than the bound (counting here costs nothing measurable, where a parser callback slows
// parsing by a third). An object's members are gathered while it is open and moved into it when it
// closes, into room for exactly them: the library's own builder inserts each member after a search
// of those before it, and each time an object grows it copies every key and value already in it
// (its members' keys are const, so they cannot be moved). A key given twice keeps its first place
// and takes its last value, as with the library's builder.
class JsonBoundedTreeBuilder final
{
public:
    using string_t = Json::string_t;

    explicit JsonBoundedTreeBuilder(Json &root)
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

namespace JsonText {

// Runs the parser over text with the handler: a syntax error, a number beyond a double or the
// handler's refusal (too deep a nesting) is a FormatError with a text of its own, never the
// library's exception.
template <typename Handler>
void parseWith(std::string_view text, Handler &handler)
{
    bool complete = false;
    try {
        // The handler throws on syntax errors and numbers beyond a double; it stops, answering
        // false, only at too deep a nesting.
        complete = Json::sax_parse(text.data(), text.data() + text.size(), &handler);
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
}

} // namespace JsonText
