/*
 * Sends a download through the API client, or through a shared plain transport with the
 * credentials taken off when the URL leads to another host. bindSignedIn() captures the session
 * binding a request can carry, and isCurrent() tells whether it still holds. close() aborts
 * nothing: send() looks again when the response arrives and throws a cancelled error instead of
 * returning it, as it does when the client was destroyed meanwhile.
 */
#include "core/files/desktop_download_client.h"

#include "core/errors.h"
#include "core/holders.h"
#include "core/net/api_client.h"
#include "core/net/http_transport.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>

namespace {

TransportError closedDownload(const HttpRequest &request)
{
    TransportError error;
    error.kind = TransportErrorKind::Cancelled;
    error.method = request.method;
    error.uri = request.path;
    error.message = QStringLiteral("The download was closed");
    return error;
}

// One long-lived plain client for every download that leaves the API host: a network manager that
// went away with its download object would strand the request it still ran.
HttpTransport &externalTransport()
{
    static std::unique_ptr<HttpTransport> transport;
    if (!transport) {
        // No base URL: it only ever sends absolute URLs.
        transport = std::make_unique<HttpTransport>(QString());
        // After this release the next call builds a new transport and registers it again.
        Holders::addReleaser([] { transport.reset(); });
    }
    return *transport;
}

} // namespace

DesktopDownloadClient::DesktopDownloadClient(SessionsReader sessions, ApiClient *client, QObject *parent)
    : QObject(parent)
    , m_sessions(std::move(sessions))
    , m_client(client ? client : &ApiClient::forRealm())
{}

DesktopDownloadClient::~DesktopDownloadClient() = default;

void DesktopDownloadClient::close()
{
    m_closed = true;
}

SessionRegistry &DesktopDownloadClient::sessions() const
{
    return m_sessions ? m_sessions() : SessionRegistryHolder::instance();
}

RequestSessionBinding DesktopDownloadClient::bindSignedIn(std::optional<ManagementDomainScope> scope) const
{
    SessionRegistry &registry = sessions();
    RequestSessionBinding binding =
        RequestSessionBinding::capture(registry, SessionRealm::management, std::move(scope));
    const auto session = registry.sessionFor(SessionRealm::management);
    // A session without an access token counts as signed out, and the binding just captured goes
    // no further.
    if (!session || !session->hasAccessToken()) {
        throw StateError(QStringLiteral("请先登录"));
    }
    return binding;
}

bool DesktopDownloadClient::isCurrent(const RequestSessionBinding &binding) const
{
    return binding.isCurrent(sessions());
}

std::optional<QString> DesktopDownloadClient::externalUrl(const QString &path) const
{
    // Eight characters hold the longer of the two schemes, and lowering them accepts a scheme
    // written in capitals.
    const QString lower = path.left(8).toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://"))) {
        return std::nullopt;
    }
    const QString base = m_client->baseUrl();
    // The added slash keeps a host whose name merely begins with the base URL from passing as the
    // API host.
    if (path.startsWith(base + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return path;
}

QCoro::Task<HttpResponse> DesktopDownloadClient::send(HttpRequest request)
{
    QPointer<DesktopDownloadClient> self(this);
    if (m_closed) {
        throw closedDownload(request);
    }
    request.rawBody = true;
    std::optional<HttpResponse> response;
    if (const std::optional<QString> url = externalUrl(request.path)) {
        // Another host: the token and the client identifier stay with the API host.
        HttpRequest outgoing = request;
        // Only the copy loses its binding and headers; request keeps its method and path for the
        // error thrown after the wait.
        outgoing.binding.reset();
        Headers::remove(outgoing.headers, QStringLiteral("Authorization"));
        Headers::remove(outgoing.headers, QStringLiteral("clientid"));
        response = co_await externalTransport().fetch(std::move(outgoing));
    } else {
        if (request.path.startsWith(m_client->baseUrl() + QLatin1Char('/'))) {
            // Cuts at the length of the base URL without the slash, so the path handed to the
            // client still begins with one.
            request.path = request.path.mid(m_client->baseUrl().size());
        }
        response = co_await m_client->send(request);
    }
    // self is tested first: this object may be gone after the wait, and then m_closed cannot be
    // read.
    if (!self || self->m_closed) {
        throw closedDownload(request);
    }
    co_return *response;
}
