#pragma once

#include "core/json.h"
#include "core/net/request_session_binding.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string_view>
#include <variant>

// Ordered, because the service and the log both see parameters and headers in the caller's order.
using QueryParameters = QList<QPair<QString, QString>>;
using HttpHeaders = QList<QPair<QString, QString>>;

namespace Headers {
// The first value under the name, in any letter case.
std::optional<QString> value(const HttpHeaders &headers, const QString &name);
bool contains(const HttpHeaders &headers, const QString &name);
// Removes every header of that name, in any letter case.
void remove(HttpHeaders &headers, const QString &name);
// Replaces every header of that name by one with the value.
void set(HttpHeaders &headers, const QString &name, const QString &value);
} // namespace Headers

// A file part of a multipart form, streamed from its path each time the request is sent, so a
// re-issued request carries a fresh copy.
struct MultipartFile
{
    QString fieldName;
    QString filePath;
    QString fileName;
};

// Reads the text of a JSON answer in place of the whole-tree parse, failing as JsonText::parse does: a
// caller that takes part of the answer straight from the parser (a long list page's rows).
using JsonBodyReader = std::function<Json(std::string_view text)>;

// No body, a JSON value (a JSON text is sent as the text itself), raw bytes, or a multipart form.
using RequestBody = std::variant<std::monostate, Json, QByteArray, MultipartFile>;

struct HttpRequest
{
    QString method;
    // Relative to the base URL; may carry its own query string.
    QString path;
    QueryParameters query;
    HttpHeaders headers;
    RequestBody body;

    // The request's private data, carried along and copied into a re-issued request.
    std::optional<RequestSessionBinding> binding;
    int retryCount = 0;
    bool encrypted = false;
    // Downloads: the answer's bytes are kept as they came, in HttpResponse::bytes.
    bool rawBody = false;
    // A successful JSON answer is read by this, when given (on the thread pool for a long one); an
    // error answer is parsed whole, as every other.
    JsonBodyReader jsonReader;
    QString traceId;
    qint64 startMs = 0;
};

struct HttpResponse
{
    int statusCode = 0;
    HttpHeaders headers;
    // The decoded body: JSON when the response said so, otherwise its text as a JSON string.
    Json body;
    // For a request with rawBody: the answer's bytes, while `body` holds them parsed when they are a
    // JSON text (an error body the session check must see), else null.
    std::optional<QByteArray> bytes;
    HttpRequest request;
};
