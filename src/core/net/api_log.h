#pragma once

#include "core/errors.h"
#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

// The developer log of the API client. Lines are composed with secrets redacted, and only in a dev
// or test build made with APP_REQUEST_LOG; any other build composes none, whatever its build type.
namespace ApiLog {

bool enabled();
// Tests switch the log on or off whatever the build says; none goes back to the build's setting.
void setEnabledForTesting(std::optional<bool> enabled);
// Enabled and with somewhere to write: only then are lines composed at all.
bool active();
// Where lines go (the console by default); tests capture them.
void setSink(std::function<void(const QString &)> sink);
void write(const QString &line);

// Every member whose key is a redacted key replaced by "<redacted>", nested objects and arrays
// included, walked without recursion (a reply may be nested deeply); a container deeper than 128
// levels is shown as "<nested too deep>", so encoding the result never recurses deeply either.
// Encoded as JSON indented by two spaces.
QString redactJsonForLog(const Json &value);
// A text parsed as JSON and redacted, or written as it is when it is not JSON.
QString formatBodyForLog(const Json &value);
// The address with the values of redacted query parameters replaced, so that a phone number in a
// query never reaches the log.
QString redactedUri(const QUrl &url);
// In any letter case: one of the named keys, or a key of a family of personal data or secrets (one
// containing phone, mobile, idcard, token, password, secret, bankaccount, bankcard or email, also
// when written with "_" or "-" between its words).
bool isRedactedKey(const QString &key);

void logRequest(const HttpRequest &request, const QUrl &url);
void logResponse(const HttpResponse &response, const QUrl &url);
void logError(const TransportError &error, const QUrl &url, qint64 startMs);

} // namespace ApiLog
