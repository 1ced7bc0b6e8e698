#pragma once

// A reader of well-formed JSON for the common case, shared by the bounded parse and the readers that
// hand part of a text to the caller as it is parsed; only their sources include this. The library's
// lexer takes one byte at a time through its input adapter and keeps a second copy of every token for
// its messages, which made it the largest cost of reading a long list. This reader hands the handler
// the same events in the same order, and leaves a text to the library (answering false) wherever it
// is not sure to read it alike: a syntax error, bytes that are no UTF-8, a lone surrogate escape, an
// integer beyond 64 bits, a floating-point number beyond a double, a byte-order mark, or the handler
// refusing (too deep a nesting). The caller then parses the text again, from a fresh handler, with
// the library, so every failure and its text stay the library's.

#include "core/json.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace JsonQuickReader {

namespace Detail {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The four hex digits at `at` as a number, or -1.
inline long fourHexDigits(const char *at, const char *end)
{
    if (end - at < 4) {
        return -1;
    }
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

inline void appendUtf8(std::string &out, unsigned long codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | (codePoint >> 6)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | (codePoint >> 12)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codePoint >> 18)));
        out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
}

inline bool inRange(const char *at, unsigned char low, unsigned char high)
{
    const auto byte = static_cast<unsigned char>(*at);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence starting at `at` (its first byte 0x80 or above), or 0:
// the same table of byte ranges the library checks.
inline int utf8SequenceLength(const char *at, const char *end)
{
    const auto lead = static_cast<unsigned char>(*at);
    const std::ptrdiff_t left = end - at;
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && inRange(at + 1, 0x80, 0xBF) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !inRange(at + 2, 0x80, 0xBF)) {
            return 0;
        }
        const bool second = lead == 0xE0   ? inRange(at + 1, 0xA0, 0xBF)
                            : lead == 0xED ? inRange(at + 1, 0x80, 0x9F)
                                           : inRange(at + 1, 0x80, 0xBF);
        return second ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !inRange(at + 2, 0x80, 0xBF) || !inRange(at + 3, 0x80, 0xBF)) {
            return 0;
        }
        const bool second = lead == 0xF0   ? inRange(at + 1, 0x90, 0xBF)
                            : lead == 0xF4 ? inRange(at + 1, 0x80, 0x8F)
                                           : inRange(at + 1, 0x80, 0xBF);
        return second ? 4 : 0;
    }
    return 0;
}

class Reader final
{
public:
    explicit Reader(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {}

    template <typename Handler>
    bool read(Handler &handler)
    {
        // A byte-order mark (or a broken one) is the library's to judge.
        if (m_at == m_end || static_cast<unsigned char>(*m_at) == 0xEF) {
            return false;
        }
        // True: inside an array; false: inside an object.
        std::vector<bool> open;
        skipSpace();
        for (;;) {
            // A value.
            if (m_at == m_end) {
                return false;
            }
            const char c = *m_at;
            if (c == '{' || c == '[') {
                const bool array = c == '[';
                ++m_at;
                if (open.size() > std::size_t(JsonText::maxParseDepth) ||
                    !(array ? handler.start_array(std::size_t(-1)) : handler.start_object(std::size_t(-1)))) {
                    return false;
                }
                skipSpace();
                if (m_at != m_end && *m_at == (array ? ']' : '}')) {
                    ++m_at;
                    if (!(array ? handler.end_array() : handler.end_object())) {
                        return false;
                    }
                } else {
                    open.push_back(array);
                    if (!array && !key(handler)) {
                        return false;
                    }
                    continue;
                }
            } else if (c == '"') {
                if (!string() || !handler.string(m_text)) {
                    return false;
                }
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!number(handler)) {
                    return false;
                }
            } else if (c == 't') {
                if (!literal("true") || !handler.boolean(true)) {
                    return false;
                }
            } else if (c == 'f') {
                if (!literal("false") || !handler.boolean(false)) {
                    return false;
                }
            } else if (c == 'n') {
                if (!literal("null") || !handler.null()) {
                    return false;
                }
            } else {
                return false;
            }
            // After a value: the next one, or the end of the containers it closes.
            for (;;) {
                skipSpace();
                if (open.empty()) {
                    return m_at == m_end;
                }
                if (m_at == m_end) {
                    return false;
                }
                const char next = *m_at++;
                if (next == ',') {
                    skipSpace();
                    if (!open.back() && !key(handler)) {
                        return false;
                    }
                    break;
                }
                if (next != (open.back() ? ']' : '}') ||
                    !(open.back() ? handler.end_array() : handler.end_object())) {
                    return false;
                }
                open.pop_back();
            }
        }
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && isSpace(*m_at)) {
            ++m_at;
        }
    }

    // A member's name and its colon, with the space around them.
    template <typename Handler>
    bool key(Handler &handler)
    {
        if (m_at == m_end || *m_at != '"' || !string() || !handler.key(m_text)) {
            return false;
        }
        skipSpace();
        if (m_at == m_end || *m_at != ':') {
            return false;
        }
        ++m_at;
        skipSpace();
        return true;
    }

    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    // The string at the quote into m_text.
    bool string()
    {
        m_text.clear();
        ++m_at;
        for (;;) {
            const char *run = m_at;
            while (m_at != m_end) {
                const auto byte = static_cast<unsigned char>(*m_at);
                if (byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80) {
                    break;
                }
                ++m_at;
            }
            m_text.append(run, std::size_t(m_at - run));
            if (m_at == m_end) {
                return false;
            }
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                return true;
            }
            if (byte < 0x20) {
                return false;
            }
            if (byte >= 0x80) {
                const int length = utf8SequenceLength(m_at, m_end);
                if (length == 0) {
                    return false;
                }
                m_text.append(m_at, std::size_t(length));
                m_at += length;
                continue;
            }
            if (!escape()) {
                return false;
            }
        }
    }

    // The escape at the backslash, appended to m_text.
    bool escape()
    {
        ++m_at;
        if (m_at == m_end) {
            return false;
        }
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            m_text.push_back(c);
            return true;
        case 'b':
            m_text.push_back('\b');
            return true;
        case 'f':
            m_text.push_back('\f');
            return true;
        case 'n':
            m_text.push_back('\n');
            return true;
        case 'r':
            m_text.push_back('\r');
            return true;
        case 't':
            m_text.push_back('\t');
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        const long first = fourHexDigits(m_at, m_end);
        if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) {
            return false;
        }
        m_at += 4;
        if (first < 0xD800 || first > 0xDBFF) {
            appendUtf8(m_text, static_cast<unsigned long>(first));
            return true;
        }
        // A high surrogate takes the low one of the escape right after it.
        if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
            return false;
        }
        const long second = fourHexDigits(m_at + 2, m_end);
        if (second < 0xDC00 || second > 0xDFFF) {
            return false;
        }
        m_at += 6;
        appendUtf8(m_text, 0x10000 + ((static_cast<unsigned long>(first) - 0xD800) << 10) +
                               (static_cast<unsigned long>(second) - 0xDC00));
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A number as the library reads it: without a fraction or exponent an integer (signed when it
    // starts with a minus), else a double.
    template <typename Handler>
    bool number(Handler &handler)
    {
        const char *start = m_at;
        bool integral = true;
        if (*m_at == '-') {
            ++m_at;
        }
        if (m_at == m_end || !isDigit(*m_at)) {
            return false;
        }
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (m_at == m_end || !isDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
        }
        if (integral && *start == '-') {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(start, m_at, value);
            return error == std::errc() && end == m_at && handler.number_integer(value);
        }
        if (integral) {
            std::uint64_t value = 0;
            const auto [end, error] = std::from_chars(start, m_at, value);
            return error == std::errc() && end == m_at && handler.number_unsigned(value);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_at, value);
        if (error != std::errc() || end != m_at || !std::isfinite(value)) {
            return false;
        }
        m_number.assign(start, std::size_t(m_at - start));
        return handler.number_float(value, m_number);
    }

    const char *m_at;
    const char *m_end;
    // The last string or key read, and the last floating-point number's digits (a handler may move
    // from them; each is set again before its next use).
    std::string m_text;
    std::string m_number;
};

} // namespace Detail

// Reads the whole text into the handler, true when it did; false where it leaves the text to the
// library's parser (the handler may have taken part of the events by then).
template <typename Handler>
bool read(std::string_view text, Handler &handler)
{
    Detail::Reader reader(text);
    return reader.read(handler);
}

} // namespace JsonQuickReader
