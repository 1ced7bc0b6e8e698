// Reads arbitrary bytes as a list answer whose "rows" are read straight from the text, and as the
// whole tree the library's parse builds. Both refuse the same texts with the same words; where both
// read, the answer's tree is the same once its rows are left out, and every row gives under each key
// the text JsonFields gives for the same object (none for an element that is no object).
#include "core/errors.h"
#include "core/json.h"
#include "core/json_fields.h"
#include "core/json_row_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The keys a list record asks for, the empty key and one the seeds never use among them.
const std::vector<std::string_view> &rowKeys()
{
    static const std::vector<std::string_view> keys{"id", "name", "amount", "status", "rows",
                                                    "",   "名称", "a",      "ab"};
    return keys;
}

struct StreamedRow
{
    bool object = false;
    std::vector<std::optional<QString>> texts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<StreamedRow> streamed;
    JsonRowStream stream;
    stream.keys = rowKeys();
    stream.restart = [&streamed] { streamed.clear(); };
    stream.row = [&streamed](const JsonRowTexts *row) {
        StreamedRow copy;
        if (row) {
            copy.object = true;
            for (const std::string_view key : rowKeys()) {
                copy.texts.push_back(row->optionalText(std::string(key).c_str()));
            }
        }
        streamed.push_back(std::move(copy));
    };

    std::optional<Json> fromStream;
    QString streamFailure;
    try {
        fromStream = JsonText::parseStreamingRows(text, "rows", stream);
    } catch (const FormatError &error) {
        streamFailure = error.message();
    }
    std::optional<Json> whole;
    QString wholeFailure;
    try {
        whole = JsonText::parse(text);
    } catch (const FormatError &error) {
        wholeFailure = error.message();
    }
    if (fromStream.has_value() != whole.has_value() || streamFailure != wholeFailure) {
        __builtin_trap();
    }
    if (!whole) {
        return 0;
    }

    // The rows the tree holds: the root's array member "rows", which the stream leaves empty.
    Json rows = Json::array();
    if (whole->is_object()) {
        const auto member = whole->find("rows");
        if (member != whole->end() && member->is_array()) {
            rows = std::move(*member);
            *member = Json::array();
        }
    }
    if (fromStream->dump(-1, ' ', false, Json::error_handler_t::replace) !=
        whole->dump(-1, ' ', false, Json::error_handler_t::replace)) {
        __builtin_trap();
    }
    if (streamed.size() != rows.size()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json &element = rows[i];
        if (streamed[i].object != element.is_object()) {
            __builtin_trap();
        }
        if (!element.is_object()) {
            continue;
        }
        const JsonFields fields(element);
        for (std::size_t k = 0; k < rowKeys().size(); ++k) {
            if (streamed[i].texts[k] != fields.optionalText(std::string(rowKeys()[k]).c_str())) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
