// Reads arbitrary bytes with the quick reader and with the library's parser, each into the bounded
// tree builder. Wherever the quick reader answers that it read a text, the library must read the
// same text to the same tree: the same kinds of values (an unsigned, a signed and a floating-point
// number are different kinds), the same member order and the same numbers to the last bit. A text
// the quick reader leaves to the library is the library's alone to read or refuse.
#include "core/json.h"
#include "core/json_bounded_builder.h"
#include "core/json_quick_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool sameTree(const Json &a, const Json &b)
{
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case Json::value_t::object: {
        if (a.size() != b.size()) {
            return false;
        }
        auto left = a.begin();
        auto right = b.begin();
        for (; left != a.end(); ++left, ++right) {
            if (left.key() != right.key() || !sameTree(left.value(), right.value())) {
                return false;
            }
        }
        return true;
    }
    case Json::value_t::array: {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameTree(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    case Json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Json quick;
    bool read = false;
    {
        JsonBoundedTreeBuilder builder(quick);
        read = JsonQuickReader::read(text, builder);
    }
    if (!read) {
        return 0;
    }
    Json library;
    JsonBoundedTreeBuilder builder(library);
    // The library must accept what the quick reader read; a failure here is a text the quick reader
    // took although the client would have refused it before.
    JsonText::parseWith(text, builder);
    if (!sameTree(quick, library)) {
        std::abort();
    }
    return 0;
}
