#pragma once

#include "core/errors.h"
#include "core/net/http_types.h"
#include "core/session/session_realm.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiClient;
class SessionRegistry;
class SessionRefreshCoordinator;

// Binds requests to their session, attaches the realm's identity and the bearer token, refuses stale
// requests and answers, and on an authentication failure refreshes once and re-issues the request.
// The session may change at any suspension point, so the binding is checked again after each.
class RealmAuthInterceptor final
{
public:
    using RegistryReader = std::function<SessionRegistry &()>;
    using RefreshReader = std::function<SessionRefreshCoordinator &()>;

    RealmAuthInterceptor(ApiClient *client, SessionRealm realm, QString clientId, RegistryReader registry,
                         RefreshReader refresh);

    // Run when the request enters the chain and again right before it goes to the network; throws
    // the stale TransportError.
    void authorize(HttpRequest &request) const;
    // The response as the caller should see it; throws TransportError.
    QCoro::Task<HttpResponse> onResponse(HttpResponse response);
    // A response that replaces the error (a successful re-issue), or throws the error to pass on.
    QCoro::Task<HttpResponse> onError(TransportError error, HttpRequest request);

    bool isStale(const HttpRequest &request) const;
    static bool isBusinessUnauthorized(const Json &body);
    static TransportError staleSessionRequest(const HttpRequest &request);

private:
    QCoro::Task<std::optional<HttpResponse>> recoverAndRetry(HttpRequest request);

    ApiClient *m_client;
    SessionRealm m_realm;
    QString m_clientId;
    RegistryReader m_registry;
    RefreshReader m_refresh;
};
