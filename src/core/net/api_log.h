#pragma once

#include "core/errors.h"
#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

// The developer log of the API client. Lines are composed with secrets redacted and never at all in
// a release build.
namespace ApiLog {

bool enabled();
// Enabled and with somewhere to write: only then are lines composed at all.
bool active();
// Where lines go (the console by default); tests capture them.
void setSink(std::function<void(const QString &)> sink);
void write(const QString &line);

// Every member whose key is one of the redacted keys (any letter case) replaced by "<redacted>",
// nested objects and arrays included; encoded as JSON indented by two spaces.
QString redactJsonForLog(const Json &value);
// A text parsed as JSON and redacted, or written as it is when it is not JSON.
QString formatBodyForLog(const Json &value);
// The address with the values of redacted query parameters replaced, so that a phone number in a
// query never reaches the log.
QString redactedUri(const QUrl &url);
bool isRedactedKey(const QString &key);

void logRequest(const HttpRequest &request, const QUrl &url);
void logResponse(const HttpResponse &response, const QUrl &url);
void logError(const TransportError &error, const QUrl &url, qint64 startMs);

} // namespace ApiLog
