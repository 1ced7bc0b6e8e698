// Feeds arbitrary bytes to the lenient number reader: as the JSON text they may be, and as a JSON
// string of the bytes themselves. readDouble and JsonFields::number never fail, a string reads as
// Decimal::parse reads it, and whatever they read prints and converts without a sanitizer report.
#include "core/json.h"
#include "core/json_fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void readLeniently(const Json &value)
{
    const Decimal number = readDouble(value);
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        const std::optional<Decimal> parsed = qsizetype(text.size()) > 3 * Decimal::maxTextLength
                                                  ? std::nullopt
                                                  : Decimal::parse(QString::fromStdString(text));
        if (!(number == parsed.value_or(Decimal()))) {
            __builtin_trap();
        }
    }
    (void)defaultNumberText(number);
    (void)decimalJsonNumber(number);
    (void)number.toFixed2();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    readLeniently(Json(bytes));
    // The client's own bounded parse, as replies are read.
    const std::optional<Json> parsed = JsonText::tryParse(std::string_view(bytes));
    if (!parsed) {
        return 0;
    }
    const Json &value = *parsed;
    readLeniently(value);
    // One level of members, as a record reads its fields. A reader names a key as a C text, so a key
    // holding a NUL is asked for as the text before it, which finds whatever member has that name.
    if (value.is_object()) {
        const JsonFields fields(value);
        for (const auto &member : value.items()) {
            readLeniently(member.value());
            const char *key = member.key().c_str();
            if (!(fields.number(key) == readDouble(JsonFields::member(value, key)))) {
                __builtin_trap();
            }
        }
    } else if (value.is_array()) {
        for (const Json &item : value) {
            readLeniently(item);
        }
    }
    return 0;
}
