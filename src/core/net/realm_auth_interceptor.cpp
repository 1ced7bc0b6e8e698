/*
 * Ties a non-public request to the session it was built under and recovers once from a rejected
 * token. `authorize` binds and stamps the request on its way out. A 401 comes back in two forms,
 * as a code in the body (`onResponse`) or as the HTTP status (`onError`), and both lead to
 * `recoverAndRetry`. That sends a copy through the client again, and `retryCount` in the copy
 * tells a second rejection from the first.
 */
#include "core/net/realm_auth_interceptor.h"

#include "core/net/api_client.h"
#include "core/net/session_refresh.h"
#include "core/session/session_registry.h"

// The client is a plain pointer that is not owned, so it must outlive this object. The two readers
// are only stored here and called when a request needs them.
RealmAuthInterceptor::RealmAuthInterceptor(ApiClient *client, SessionRealm realm, QString clientId,
                                           RegistryReader registry, RefreshReader refresh)
    : m_client(client)
    , m_realm(realm)
    , m_clientId(std::move(clientId))
    , m_registry(std::move(registry))
    , m_refresh(std::move(refresh))
{}

TransportError RealmAuthInterceptor::staleSessionRequest(const HttpRequest &request)
{
    TransportError error;
    // Told as a cancellation, with the same text in the StateError underneath.
    error.kind = TransportErrorKind::Cancelled;
    error.method = request.method;
    error.uri = request.path;
    error.message = RequestSessionBinding::staleMessage();
    error.error = std::make_exception_ptr(StateError(RequestSessionBinding::staleMessage()));
    return error;
}

void RealmAuthInterceptor::authorize(HttpRequest &request) const
{
    SessionRegistry &registry = m_registry();
    const auto session = registry.sessionFor(m_realm);
    const bool isPublic = RequestSessionBinding::isPublicAuthRequest(request.path);
    if (!isPublic) {
        // A binding already there is kept. Capturing again on the second run, or for a re-issued
        // request, would move an old request into whatever session is current now.
        if (!request.binding) {
            request.binding = RequestSessionBinding::capture(registry, m_realm);
        }
        const RequestSessionBinding &binding = *request.binding;
        if (binding.realm != m_realm || !binding.isCurrent(registry) || !binding.permits(request.path)) {
            throw staleSessionRequest(request);
        }
        // Records the revision of the tokens attached below; `recoverAndRetry` compares it later
        // to see whether the rejected tokens are still the current ones.
        request.binding = binding.sentWith(registry.sessionRevisionFor(m_realm));
    }
    // Cleared first because this runs more than once per request: the headers are appended below
    // and would otherwise pile up. It also keeps an Authorization set by the caller off public
    // requests.
    Headers::remove(request.headers, QStringLiteral("Authorization"));
    Headers::remove(request.headers, QStringLiteral("clientid"));
    const bool ownClientId = !isPublic && session && !session->clientId.isEmpty();
    request.headers.append({QStringLiteral("clientid"), ownClientId ? session->clientId : m_clientId});
    if (!Headers::contains(request.headers, QStringLiteral("Content-Language"))) {
        request.headers.append({QStringLiteral("Content-Language"), QStringLiteral("zh_CN")});
    }
    if (!isPublic && session && session->hasAccessToken()) {
        request.headers.append(
            {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + session->accessToken});
    }
}

bool RealmAuthInterceptor::isStale(const HttpRequest &request) const
{
    // A request without a binding has no session to fall behind, so it is never stale.
    if (RequestSessionBinding::isPublicAuthRequest(request.path) || !request.binding) {
        return false;
    }
    if (request.binding->realm != m_realm) {
        return true;
    }
    return !request.binding->isCurrent(m_registry());
}

bool RealmAuthInterceptor::isBusinessUnauthorized(const Json &body)
{
    if (!body.is_object()) {
        return false;
    }
    // The code may come as a number or as text, so both 401 and "401" count.
    const Json &code = Envelope::member(body, "code");
    if (code.is_number_integer()) {
        return code.get<qint64>() == 401;
    }
    return !code.is_null() && JsonText::textOf(code) == QLatin1String("401");
}

QCoro::Task<HttpResponse> RealmAuthInterceptor::onResponse(HttpResponse response)
{
    if (isStale(response.request)) {
        throw staleSessionRequest(response.request);
    }
    if (!isBusinessUnauthorized(response.body)) {
        co_return std::move(response);
    }
    std::optional<HttpResponse> retried;
    std::exception_ptr failure;
    try {
        retried = co_await recoverAndRetry(response.request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Rethrown only to sort it by type: a TransportError passes unchanged and anything else is
        // wrapped in one, with the original kept in `error`, so callers have a single type to
        // handle.
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &) {
            throw;
        } catch (...) {
            TransportError wrapped;
            wrapped.kind = TransportErrorKind::Unknown;
            wrapped.method = response.request.method;
            wrapped.uri = response.request.path;
            wrapped.error = failure;
            wrapped.message = QStringLiteral("session recovery failed");
            throw wrapped;
        }
    }
    // Without a re-issue the service's own answer stands, also when it just ended the session.
    if (!retried) {
        co_return std::move(response);
    }
    if (isStale(response.request)) {
        throw staleSessionRequest(response.request);
    }
    co_return *retried;
}

QCoro::Task<HttpResponse> RealmAuthInterceptor::onError(TransportError error, HttpRequest request)
{
    if (isStale(request)) {
        throw staleSessionRequest(request);
    }
    // Only an answered 401 is worth a recovery; a time-out or a 403, for example, passes on as it
    // came.
    if (!error.hasResponse || error.statusCode != 401) {
        throw error;
    }
    std::optional<HttpResponse> retried;
    std::exception_ptr failure;
    try {
        retried = co_await recoverAndRetry(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError &) {
            throw;
        } catch (...) {
            // Starts from the 401 error, so its other details stay while the kind and the cause
            // become those of the failed recovery.
            TransportError wrapped = error;
            wrapped.kind = TransportErrorKind::Unknown;
            wrapped.error = failure;
            throw wrapped;
        }
    }
    if (!retried) {
        throw error;
    }
    if (isStale(request)) {
        throw staleSessionRequest(request);
    }
    co_return *retried;
}

// Gives nothing when the request is not to be sent again, and the caller then falls back on the
// original answer. Example: a request sent at revision 4 is rejected. If the registry is still at
// 4, the session is refreshed first; if it is already at 5, the tokens were replaced meanwhile and
// the request goes out again without another refresh.
QCoro::Task<std::optional<HttpResponse>> RealmAuthInterceptor::recoverAndRetry(HttpRequest request)
{
    // Sign-in, refresh and sign-out requests stop here; a rejected refresh would otherwise ask for
    // another refresh.
    if (RequestSessionBinding::isRefreshExcluded(request.path)) {
        co_return std::nullopt;
    }
    SessionRegistry *registry = &m_registry();
    if (!request.binding || !request.binding->isCurrent(*registry)) {
        co_return std::nullopt;
    }
    const auto currentRevision = registry->sessionRevisionFor(m_realm);
    const int count = request.retryCount;
    const bool sentWithCurrentTokens = request.binding->sessionRevision == currentRevision;
    if (count >= 1) {
        // The renewed tokens were rejected as well: the session is over.
        if (sentWithCurrentTokens && currentRevision) {
            // Names the revision that was refused. If the registry has moved on since the request
            // was sent, this is not reached, as the newer tokens were not the ones rejected.
            co_await m_refresh().invalidate(m_realm, *currentRevision);
        }
        co_return std::nullopt;
    }
    if (sentWithCurrentTokens) {
        const bool renewed = co_await m_refresh().recover(m_realm);
        if (!renewed) {
            co_return std::nullopt;
        }
    }
    // A renewal alone leaves the binding current, since `isCurrent` does not compare revisions; a
    // changed generation or scope during the wait ends the attempt here.
    if (!request.binding->isCurrent(m_registry())) {
        co_return std::nullopt;
    }
    HttpRequest retry = request;
    Headers::remove(retry.headers, QStringLiteral("Authorization"));
    Headers::remove(retry.headers, QStringLiteral("clientid"));
    // The copy keeps its binding but not the old identity headers. The raised count is what stops
    // a second 401 from starting this over.
    retry.retryCount = count + 1;
    co_return co_await m_client->send(std::move(retry));
}
