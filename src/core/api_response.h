#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// The unwrapped response envelope.
struct ApiResponse
{
    int code = -1;
    QString message;
    Json data; // null when the body had none
    bool success = false;

    // The envelope of a JSON object: "code" must be an integer or null, "msg"/"message" texts or null;
    // any other type is a TypeError.
    static ApiResponse fromJson(const Json &body);
};

// Helpers with which API objects read bodies they take raw. None of them fails on types except
// ensureSuccess, which throws ApiException on a failed envelope.
namespace Envelope {

// The envelope of any decoded response body, as the API client returns it.
ApiResponse parseResponse(const Json &body);

// A number's integer part; anything else parsed from its text form; -1 when that fails.
int code(const Json &value);
// A number's integer part; anything else parsed from its text; absent when unparsable or negative.
std::optional<qint64> total(const Json &value);
// The value's text trimmed (empty for null); the fallback when that is empty.
QString message(const Json &value, const QString &fallback);
// Returns when the body's "code" is 0 or 200; otherwise throws ApiException with "msg" (or the
// fallback when it is null or blank) and the code.
void ensureSuccess(const Json &body, const QString &fallback);
// Throws ApiException with the server's message when it is not blank (as sent), else the fallback, and
// the envelope's code.
[[noreturn]] void fail(const ApiResponse &response, const QString &fallback);
// Returns on a successful envelope; otherwise fails as above.
void ensureSuccess(const ApiResponse &response, const QString &fallback);
// The member of an object, or null when the key is missing or the value is not an object.
const Json &member(const Json &object, const char *key);

} // namespace Envelope

// Entity ids are texts everywhere: numbers from the service are turned into their exact digits.
QString readStringId(const Json &value);
std::optional<QString> readOptionalStringId(const Json &value);
