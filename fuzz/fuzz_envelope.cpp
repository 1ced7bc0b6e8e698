// Feeds arbitrary bytes to the readers of service replies and stored sessions: the envelope, the
// id codec, the envelope helpers, the session JSON reader and the decimal parser. Failures must be
// the readers' own exceptions, never a crash or a sanitizer report.
#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/session/session_snapshot.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void visitIds(const Json &value, int depth)
{
    (void)readStringId(value);
    (void)readOptionalStringId(value);
    (void)Decimal::fromJson(value);
    if (depth > 64) {
        return;
    }
    if (value.is_object() || value.is_array()) {
        for (const Json &child : value) {
            visitIds(child, depth + 1);
        }
    }
}

// The kind of every value in order: a signed and an unsigned 1 dump alike.
std::string kindsOf(const Json &value)
{
    std::string kinds(1, char('0' + int(value.type())));
    if (value.is_structured()) {
        kinds += '(';
        for (const Json &child : value) {
            kinds += kindsOf(child);
        }
        kinds += ')';
    }
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)Decimal::parse(QString::fromUtf8(bytes));
    // The client's own bounded parse: anything it refuses is a FormatError, and no other failure
    // may escape it.
    const std::optional<Json> parsed = JsonText::tryParse(bytes);
    if (!parsed) {
        return 0;
    }
    const Json &body = *parsed;
    // Whatever the bounded parse accepts, through its quick reader or the library's parser, the
    // library's own parser reads to the same values of the same kinds.
    const Json library = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    if (library.dump() != body.dump() || kindsOf(library) != kindsOf(body)) {
        __builtin_trap();
    }
    try {
        (void)Envelope::parseResponse(body);
    } catch (const TypeError &) {
    }
    (void)Envelope::code(Envelope::member(body, "code"));
    (void)Envelope::total(Envelope::member(body, "total"));
    (void)Envelope::message(Envelope::member(body, "msg"), QStringLiteral("x"));
    try {
        Envelope::ensureSuccess(body, QStringLiteral("x"));
    } catch (const ApiException &) {
    }
    visitIds(body, 0);
    if (body.is_object()) {
        try {
            const SessionSnapshot snapshot = SessionSnapshot::fromJson(body);
            const SessionSnapshot again = SessionSnapshot::fromJson(snapshot.toJson());
            if (!(again == snapshot)) {
                __builtin_trap();
            }
        } catch (const FormatError &) {
        }
    }
    return 0;
}
