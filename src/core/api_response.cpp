/*
 * Turns a server's JSON reply into an ApiResponse and reads codes, totals, messages and ids from
 * loosely typed values. parseResponse() chooses by the keys present: an enveloped body goes
 * through ApiResponse::fromJson(), which throws TypeError on a wrong type, while a bare body is
 * wrapped as a success. Both ensureSuccess() forms turn a failed reply into an ApiException. Codes
 * 0 and 200 are the successful ones throughout.
 */
#include "core/api_response.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <cmath>
#include <limits>

namespace {

bool isSuccessCode(qint64 code)
{
    return code == 0 || code == 200;
}

// A Dart-style integer parse of a text: optional sign and decimal digits, surrounding space allowed.
std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// The integer part of a JSON number, saturated to the range of qint64.
std::optional<qint64> integerPart(const Json &value)
{
    // nlohmann's is_number_integer() is also true for unsigned numbers, which need their own
    // branch because they can exceed qint64.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<quint64>();
            return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                   : qint64(u);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d)) {
            return std::nullopt;
        }
        // Converting a double outside the range of qint64 is undefined, so the limits are tested
        // before the cast. 9.2e18 lies just below 2^63, so the few values between them saturate
        // too.
        if (d >= 9.2e18) {
            return std::numeric_limits<qint64>::max();
        }
        if (d <= -9.2e18) {
            return std::numeric_limits<qint64>::min();
        }
        return qint64(d);
    }
    return std::nullopt;
}

// Saturates instead of wrapping: a plain cast would typically turn 4294967496 into 200, a success
// code.
int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return int(value);
}

// A key whose value is null counts as present.
bool has(const Json &object, const char *key)
{
    return object.contains(key);
}

} // namespace

// Stricter than Envelope::code(): a code that is text or a fraction throws here. A null one leaves
// the field's default, and success is then judged from that default.
ApiResponse ApiResponse::fromJson(const Json &body)
{
    ApiResponse response;
    const Json &code = Envelope::member(body, "code");
    if (!code.is_null()) {
        if (!code.is_number_integer()) {
            throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'int?' of 'code'")
                                .arg(JsonText::typeName(code)));
        }
        response.code = clampToInt(*integerPart(code));
    }
    const Json *text = &Envelope::member(body, "msg");
    // Only a null "msg" gives way to "message"; an empty text is kept.
    if (text->is_null()) {
        text = &Envelope::member(body, "message");
    }
    if (!text->is_null()) {
        if (!text->is_string()) {
            throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String?' of 'msg'")
                                .arg(JsonText::typeName(*text)));
        }
        response.message = JsonText::toQString(text->get<std::string>());
    }
    response.data = Envelope::member(body, "data");
    response.success = isSuccessCode(response.code);
    return response;
}

namespace Envelope {

const Json &member(const Json &object, const char *key)
{
    return JsonFields::member(object, key);
}

ApiResponse parseResponse(const Json &body)
{
    if (body.is_object()) {
        // A list reply with its rows beside the code: the rows become the data, and a "total" next
        // to them is not carried over.
        if (has(body, "code") && has(body, "rows") && !has(body, "data")) {
            ApiResponse response = ApiResponse::fromJson(body);
            response.data = body["rows"];
            return response;
        }
        // An object with none of the three keys is read as an envelope too, so {"id": 5} does not
        // pass as bare data.
        if (has(body, "code") || (!has(body, "rows") && !has(body, "total"))) {
            return ApiResponse::fromJson(body);
        }
        // Rows or a total without a code: the whole body becomes the data, so the caller can still
        // read both.
        return ApiResponse{200, QStringLiteral("操作成功"), body, true};
    }
    return ApiResponse{0, QString(), body, true};
}

// Gives -1, which is not a success code, for anything unreadable. A number loses its fraction, so
// 200.7 counts as 200.
int code(const Json &value)
{
    if (value.is_number()) {
        const auto part = integerPart(value);
        return part ? clampToInt(*part) : -1;
    }
    const auto parsed = parseInteger(JsonText::textOf(value));
    return parsed ? clampToInt(*parsed) : -1;
}

std::optional<qint64> total(const Json &value)
{
    std::optional<qint64> result =
        value.is_number() ? integerPart(value) : parseInteger(JsonText::textOf(value));
    // A negative total counts as unknown. The fraction is cut first, so -0.5 gives 0.
    if (result && *result < 0) {
        return std::nullopt;
    }
    return result;
}

QString message(const Json &value, const QString &fallback)
{
    const QString text = JsonText::textOrEmpty(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

void ensureSuccess(const Json &body, const QString &fallback)
{
    const auto parsed = parseInteger(JsonText::textOf(member(body, "code")));
    // A code that does not parse becomes -1 and therefore throws.
    const int bodyCode = parsed ? clampToInt(*parsed) : -1;
    if (isSuccessCode(bodyCode)) {
        return;
    }
    // A blank "msg" falls back like message() does, so a failure never shows an empty text.
    throw ApiException(message(member(body, "msg"), fallback), std::nullopt, bodyCode);
}

void fail(const ApiResponse &response, const QString &fallback)
{
    // Trimming only decides whether the message is blank; the exception carries it untrimmed.
    throw ApiException(response.message.trimmed().isEmpty() ? fallback : response.message, std::nullopt,
                       response.code);
}

void ensureSuccess(const ApiResponse &response, const QString &fallback)
{
    // Trusts the flag set when the response was built and does not look at the code again.
    if (!response.success) {
        fail(response, fallback);
    }
}

} // namespace Envelope

QString readStringId(const Json &value)
{
    if (value.is_null()) {
        return {};
    }
    return JsonText::textOf(value);
}

std::optional<QString> readOptionalStringId(const Json &value)
{
    // Null and the empty text both mean no id; a text of spaces is not trimmed and still counts as
    // one.
    if (value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty())) {
        return std::nullopt;
    }
    return readStringId(value);
}
