/*
 * Converts UTF-16 to UTF-8 and holds the decisions behind the title bar, the arguments and the
 * load error texts. Everything works on its parameters alone, without shared state, so the
 * functions can be called in any order. argumentsFromSplit() relies on utf8FromUtf16() giving an
 * empty text for bad input, which keeps each argument in its position.
 */
#include "windows/windows_rules.h"

#include <string_view>

namespace runner_windows {

namespace {
bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes one to four bytes: the lead byte carries the top bits and each following byte six more.
// 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}
} // namespace

std::string utf8FromUtf16(const char16_t *text)
{
    if (!text) {
        return {};
    }
    std::size_t length = 0;
    while (length < maximumConvertedLength && text[length] != 0) {
        ++length;
    }
    std::string out;
    // A single unit gives at most three bytes and a pair gives four for two units, so the text
    // never outgrows this.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 >= length || !isLowSurrogate(text[i + 1])) {
                return {};
            }
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            appendUtf8(out, code);
            ++i;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> argumentsFromSplit(const char16_t *const *split, int count)
{
    std::vector<std::string> arguments;
    for (int i = 1; split && i < count; ++i) {
        arguments.push_back(utf8FromUtf16(split[i]));
    }
    return arguments;
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme) {
        return std::nullopt;
    }
    // Zero means dark; any other number counts as light.
    return *appsUseLightTheme == 0;
}

bool mayChangeAppTheme(std::uint32_t message, const char16_t *setting)
{
    if (message == colorizationColorChangedMessage) {
        return true;
    }
    // The null test must come first, since a string_view cannot be made from null. The whole name
    // has to match, case included.
    return message == settingChangeMessage && setting && std::u16string_view(setting) == u"ImmersiveColorSet";
}

std::string messageNamingFile(const std::string &message, const std::string &path)
{
    std::string text;
    bool named = false;
    for (std::size_t at = 0; at < message.size(); ++at) {
        const char c = message[at];
        if (c == '%' && at + 1 < message.size() && message[at + 1] >= '1' && message[at + 1] <= '9') {
            // All digits of the insert are taken together, so "%12" is dropped instead of being
            // read as "%1" followed by a 2.
            std::size_t end = at + 1;
            while (end < message.size() && message[end] >= '0' && message[end] <= '9') {
                ++end;
            }
            if (message.compare(at, end - at, "%1") == 0) {
                text += path;
                named = true;
            }
            // The loop's own step then moves on to the first character after the insert.
            at = end - 1;
        } else if (c == '\r' || c == '\n') {
            // "\r\n" gives one space, and a break at the start gives none.
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // "Access is denied." becomes "Access is denied. (path)", and an empty message just "(path)".
    if (!named) {
        text += (text.empty() ? "" : " ") + std::string("(") + path + ")";
    }
    return text;
}

} // namespace runner_windows
