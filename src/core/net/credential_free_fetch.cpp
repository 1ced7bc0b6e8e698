/*
 * Fetches web addresses without cookies or stored credentials. The manager leaves redirects to be
 * decided by handlers that get() attaches to the reply, so get() expects a manager from
 * makeManager().
 */
#include "core/net/credential_free_fetch.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace CredentialFreeFetch {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QNetworkAccessManager *makeManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(nullptr);
    // Under this policy a reply holds a redirect until redirectAllowed() is emitted; with an
    // automatic policy the handler in get() could not hold it back.
    manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    return manager;
}

QNetworkReply *get(QNetworkAccessManager &manager, const QUrl &url, int timeoutMs, qint64 maxBytes)
{
    QNetworkRequest request(url);
    // Limits the time without any transfer, not the whole download: a slow reply that keeps moving
    // is not cut off.
    request.setTransferTimeout(timeoutMs);
    request.setMaximumRedirectsAllowed(3);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply *reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        const bool downgrade = reply->url().scheme().toLower() == QLatin1String("https") &&
                               target.scheme().toLower() != QLatin1String("https");
        if (isWebScheme(target) && !downgrade) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the received count is
                         // tested too. With a limit of 1000, an announced 5000 aborts at the first
                         // progress signal, while exactly 1000 passes.
                         if (received > maxBytes || total > maxBytes) {
                             reply->abort();
                         }
                     });
    return reply;
}

} // namespace CredentialFreeFetch
