#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The fields of one object row of a list answer, read straight from the answer's text under the keys
// its reader was made with. Each reads as JsonFields reads the same object: absent or null gives none,
// a text itself, a number its digits (a floating-point number with a fraction), a container its
// compact JSON; a key given twice takes its last value. No tree is built for the row.
class JsonRowTexts final
{
public:
    explicit JsonRowTexts(std::vector<std::string_view> keys);

    // The text form; none when absent. Only the reader's keys can be present.
    std::optional<QString> optionalText(const char *key) const;
    // The text form; the empty text when absent.
    QString text(const char *key) const;
    // The text form; none when absent or empty.
    std::optional<QString> nonEmptyText(const char *key) const;

    // For the reader: the slot of a key, -1 for a key not read.
    int slotOf(std::string_view key) const;
    void clear();
    void set(int slot, std::optional<QString> text);

private:
    // A key's length and its first and last bytes, folded into one of 256 bits.
    static unsigned signatureOf(std::string_view key);

    std::vector<std::string_view> m_keys;
    std::vector<std::optional<QString>> m_texts;
    // The signatures of the keys read: a member of the answer the row does not read (most answers
    // carry a few) is passed over without comparing it with every key.
    std::array<std::uint64_t, 4> m_signatures{};
    // Where the lookups start: after the key found last, so keys read in the order the service sends
    // them are found at once.
    mutable std::size_t m_nextRead = 0;
    mutable std::size_t m_nextSlot = 0;
};

// How the rows of a list answer are read as its text is parsed.
struct JsonRowStream
{
    // The keys the rows are read under; any other member of a row is parsed and passed over.
    std::vector<std::string_view> keys;
    // Called when the parse starts, and again when the array member starts again (a key given twice
    // takes its last value): what was read before is dropped.
    std::function<void()> restart;
    // Each element of the array in order: an object's texts, or null for an element that is no object.
    // It must not throw: a refusal is kept by the caller and given once the answer is checked.
    std::function<void(const JsonRowTexts *row)> row;
};

namespace JsonText {

// Parses text as parse does, bounded and failing alike, except that the elements of the root object's
// array member `arrayKey` are handed to `rows` as they are parsed instead of being built: in the tree
// that member is an empty array. A member of that name that is no array, or one deeper down, is built
// as usual.
Json parseStreamingRows(std::string_view text, std::string_view arrayKey, const JsonRowStream &rows);

} // namespace JsonText
