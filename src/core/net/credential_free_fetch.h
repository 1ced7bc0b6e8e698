#pragma once

#include <QtCore/QUrl>
#include <QtCore/QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;

// Service-given addresses (images, previews) are fetched without the session: no cookies, no
// credentials reused, redirects only to http(s) and never from https down to http, and the reply
// aborted once it grows past the limit.
namespace CredentialFreeFetch {
bool isWebScheme(const QUrl &url);
// A manager for such fetches: no cookie jar, redirects checked by the fetch.
QNetworkAccessManager *makeManager(QObject *parent);
QNetworkReply *get(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs, qint64 maxBytes);
} // namespace CredentialFreeFetch
