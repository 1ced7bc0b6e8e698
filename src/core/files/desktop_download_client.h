#pragma once

#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiClient;
class SessionRegistry;

// What the file downloads share: requests bound to the signed-in management session, sent through
// the API client's chain (token, refresh and retry on 401, stale refusal), with the reply kept as
// bytes. A server-given URL outside the API base goes through a plain client of its own and carries
// no credentials. One object serves one download: created, one call, closed.
class DesktopDownloadClient : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDownloadClient)

public:
    using SessionsReader = std::function<SessionRegistry &()>;

    ~DesktopDownloadClient() override;

    // A call still running fails as cancelled when its answer comes.
    void close();
    bool isClosed() const { return m_closed; }

protected:
    // The registry of its holder when `sessions` is empty; the management client when `client` is null.
    DesktopDownloadClient(SessionsReader sessions, ApiClient *client, QObject *parent);

    SessionRegistry &sessions() const;
    // A binding of the management realm and the scope; StateError "请先登录" without a signed-in session.
    RequestSessionBinding bindSignedIn(std::optional<ManagementDomainScope> scope) const;
    bool isCurrent(const RequestSessionBinding &binding) const;
    // Sends the request; throws TransportError.
    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    // The URL itself when the path is an absolute URL outside the API base, else none.
    std::optional<QString> externalUrl(const QString &path) const;

    SessionsReader m_sessions;
    ApiClient *m_client;
    bool m_closed = false;
};
