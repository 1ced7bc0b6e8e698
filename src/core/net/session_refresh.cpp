/*
 * Renews a realm's login tokens and stores them. recover joins a refresh already running or starts
 * runRefresh, which has performRefresh ask the gateway and persist save the answer through the
 * registry, then completes the SharedResult that the waiting callers hold. A session is pinned by
 * its generation and revision, and results that arrive after either has moved on are dropped. The
 * gateway half turns the service's JSON into tokens or an ApiException, and the kind of failure
 * decides whether the session ends or stays for another try.
 */
#include "core/net/session_refresh.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/net/http_transport.h"
#include "core/session/session_registry.h"

#include <cmath>
#include <cstdio>

namespace {

// Reads an integer sent as a JSON integer, a float or text: 3600, 3600.9 and the text " 3600 " all
// give 3600. What cannot be read gives the fallback.
qint64 readInt(const Json &value, qint64 fallback = 0)
{
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // The bound lies just under the qint64 limit of about 9.22e18, because converting a double
        // outside the target's range is undefined in C++.
        return std::isfinite(d) && std::abs(d) < 9.2e18 ? qint64(d) : fallback;
    }
    const QString text = JsonText::textOrEmpty(value);
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

QString textOrEmpty(const Json &object, const char *key)
{
    const Json &value = Envelope::member(object, key);
    return JsonText::textOrEmpty(value);
}

// Tells a refused refresh token from a passing failure. HTTP 401 counts, and so does body code 401
// when there is no HTTP status or one below 400; a 500 carrying body code 401 does not, so a
// server error leaves the session alone.
bool isRejectedRefresh(const ApiException &e)
{
    const auto status = e.httpStatus();
    return status == 401 || ((!status || *status < 400) && e.bodyCode() == 401);
}

} // namespace

HttpSessionRefreshGateway::HttpSessionRefreshGateway(QString managementBaseUrl, QString workerBaseUrl)
    : m_management(std::make_unique<HttpTransport>(std::move(managementBaseUrl)))
    , m_worker(std::make_unique<HttpTransport>(std::move(workerBaseUrl)))
{}

HttpSessionRefreshGateway::~HttpSessionRefreshGateway() = default;

HttpTransport &HttpSessionRefreshGateway::transportFor(SessionRealm realm)
{
    return realm == SessionRealm::management ? *m_management : *m_worker;
}

Json HttpSessionRefreshGateway::buildPayload(const QString &clientId, const QString &refreshToken)
{
    Json payload = Json::object();
    payload["client_id"] = JsonText::toStd(clientId);
    payload["refresh_token"] = JsonText::toStd(refreshToken);
    return payload;
}

RefreshedSessionTokens HttpSessionRefreshGateway::parseResponse(const Json &body)
{
    if (!body.is_object()) {
        throw ApiException(QStringLiteral("刷新令牌响应格式错误"), std::nullopt, -1);
    }
    // A code that cannot be read becomes -1, which takes the failure path below.
    const int code = int(readInt(Envelope::member(body, "code"), -1));
    const Json &data = Envelope::member(body, "data");
    if ((code == 0 || code == 200) && data.is_object()) {
        RefreshedSessionTokens tokens;
        tokens.accessToken = textOrEmpty(data, "access_token");
        tokens.refreshToken = textOrEmpty(data, "refresh_token");
        // Both tokens are required, so a half-renewed pair never reaches the stored session.
        if (tokens.accessToken.isEmpty() || tokens.refreshToken.isEmpty()) {
            throw ApiException(QStringLiteral("刷新令牌响应缺少 token"), std::nullopt, code);
        }
        tokens.expireIn = readInt(Envelope::member(data, "expire_in"));
        tokens.refreshExpireIn = readInt(Envelope::member(data, "refresh_expire_in"));
        tokens.clientId = textOrEmpty(data, "client_id");
        return tokens;
    }
    const QString message = textOrEmpty(body, "msg");
    throw ApiException(message.isEmpty() ? QStringLiteral("刷新登录状态失败") : message, std::nullopt, code);
}

QCoro::Task<RefreshedSessionTokens> HttpSessionRefreshGateway::refresh(QString clientId, SessionRealm realm,
                                                                       QString refreshToken)
{
    HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/auth/refresh");
    request.headers = {{QStringLiteral("clientid"), clientId},
                       {QStringLiteral("Content-Language"), QStringLiteral("zh_CN")}};
    request.body = buildPayload(clientId, refreshToken);
    std::exception_ptr failure;
    HttpResponse response;
    // A transport failure is turned into an ApiException because performRefresh looks for that
    // type when it decides whether the token was rejected.
    try {
        response = co_await transportFor(realm).fetch(std::move(request));
    } catch (const TransportError &e) {
        failure = ApiException::fromTransportError(e);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return parseResponse(response.body);
}

SessionRefreshCoordinator::SessionRefreshCoordinator(std::shared_ptr<SessionRefreshGateway> gateway,
                                                     SessionRegistry *registry, QObject *parent)
    : QObject(parent)
    , m_gateway(std::move(gateway))
    , m_registry(registry)
{
    m_identityConnection = connect(registry->identityNotifier(), &ChangeNotifier::changed, this,
                                   &SessionRefreshCoordinator::discardObsolete);
}

SessionRefreshCoordinator::~SessionRefreshCoordinator()
{
    dispose();
}

// Drops the unsaved tokens and makes isCurrent false, so a refresh still waiting for the service
// ends with false and stores nothing. m_inFlight is left alone: runRefresh still completes the
// result its callers await. The destructor calls this too, so a second call returns at once.
void SessionRefreshCoordinator::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_pending.clear();
    disconnect(m_identityConnection);
}

// Callers take the generation and revision before an await and pass them here afterwards; a
// difference in either means the session they worked for has changed.
bool SessionRefreshCoordinator::isCurrent(SessionRealm realm, qint64 generation, qint64 revision) const
{
    return !m_disposed && m_registry && m_registry->isCurrentSession(realm, generation) &&
           m_registry->revisionFor(realm) == revision;
}

void SessionRefreshCoordinator::discardObsolete()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (isCurrent(it->first, it->second.generation, it->second.revision)) {
            ++it;
        } else {
            it = m_pending.erase(it);
        }
    }
}

QCoro::Task<bool> SessionRefreshCoordinator::recover(SessionRealm realm)
{
    if (m_disposed || !m_registry) {
        co_return false;
    }
    // Leaves only pending tokens that belong to the session as it stands, which performRefresh
    // relies on when it stores them without a further check of its own.
    discardObsolete();
    const qint64 generation = m_registry->generationFor(realm);
    if (!m_registry->isCurrentSession(realm, generation)) {
        co_return false;
    }
    // Only a refresh of the same generation is joined. With generation 4 in flight and the realm
    // now at 5, a new refresh starts and takes over the entry.
    if (const auto it = m_inFlight.find(realm);
        it != m_inFlight.end() && it->second.generation == generation) {
        // Copied out of the map, since runRefresh erases the entry before it completes the result.
        const SharedResult<bool> shared = it->second.result;
        co_return co_await shared;
    }
    SharedResult<bool> result;
    // The entry must be in place before runRefresh starts: a QCoro task runs at once up to its
    // first suspension and may even finish there. Inserted afterwards, a finished entry would stay
    // and later callers would get its old result.
    m_inFlight.insert_or_assign(realm, InFlight{generation, result});
    // Runs on its own; every caller during this refresh awaits the same result.
    runRefresh(realm, *m_registry->sessionFor(realm), m_registry->revisionFor(realm), result);
    co_return co_await result;
}

QCoro::Task<void> SessionRefreshCoordinator::runRefresh(SessionRealm realm, SessionSnapshot session,
                                                        qint64 revision, SharedResult<bool> result)
{
    // The coordinator may be deleted while the refresh is awaited, so members are touched only
    // while this pointer holds. The result is completed either way, or the waiting callers would
    // never resume.
    QPointer<SessionRefreshCoordinator> self(this);
    std::exception_ptr failure;
    bool renewed = false;
    try {
        renewed = co_await performRefresh(std::move(session), revision);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // The result is compared too, as a refresh for a newer generation may have replaced the
        // entry. Erasing comes before completion, so a caller that resumes and calls recover again
        // starts afresh instead of joining a finished refresh.
        if (const auto it = m_inFlight.find(realm); it != m_inFlight.end() && it->second.result == result) {
            m_inFlight.erase(it);
        }
    }
    if (failure) {
        result.setException(failure);
    } else {
        result.setValue(renewed);
    }
}

QCoro::Task<bool> SessionRefreshCoordinator::performRefresh(SessionSnapshot session, qint64 revision)
{
    QPointer<SessionRefreshCoordinator> self(this);
    const SessionRealm realm = session.realm;
    const qint64 generation = m_registry->generationFor(realm);
    if (const auto it = m_pending.find(realm); it != m_pending.end()) {
        // Renewed tokens that could not be stored earlier: store them without asking the service again.
        const SessionSnapshot pending = it->second.session;
        co_return co_await persist(pending, revision, generation);
    }
    // With no refresh token there is nothing to send, so the session ends as if the token had been
    // rejected.
    if (session.refreshToken.isEmpty()) {
        co_await invalidate(realm, revision);
        co_return false;
    }
    std::exception_ptr failure;
    RefreshedSessionTokens tokens;
    try {
        tokens = co_await m_gateway->refresh(session.clientId, realm, session.refreshToken);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        // A failure that concerns a replaced session is reported as false: it must neither end the
        // new session nor show an error for it.
        if (!isCurrent(realm, generation, revision)) {
            co_return false;
        }
        bool rejected = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &e) {
            rejected = isRejectedRefresh(e);
        } catch (...) {
        }
        if (rejected) {
            co_await invalidate(realm, revision);
            co_return false;
        }
        // Any failure but a rejection keeps the session and its refresh token, so a later recover
        // can try again.
        throw SessionRecoveryException(QStringLiteral("登录状态暂时无法刷新，请稍后重试"));
    }
    if (!isCurrent(realm, generation, revision)) {
        co_return false;
    }
    const SessionSnapshot renewed = session.copyWithTokens(
        tokens.accessToken, tokens.refreshToken, tokens.expireIn, tokens.refreshExpireIn,
        tokens.clientId.isEmpty() ? session.clientId : tokens.clientId);
    co_return co_await persist(renewed, revision, generation);
}

QCoro::Task<bool> SessionRefreshCoordinator::persist(SessionSnapshot session, qint64 revision,
                                                     qint64 generation)
{
    QPointer<SessionRefreshCoordinator> self(this);
    const SessionRealm realm = session.realm;
    if (!isCurrent(realm, generation, revision)) {
        co_return false;
    }
    // Filed before the save, so that the tokens survive a failed one. A save begun at revision 7
    // files its entry under 8; if it fails with the registry at 8 the entry stays, and the next
    // recover passes 8 and files it under 9.
    m_pending.insert_or_assign(realm, PendingPersist{generation, revision + 1, session});
    std::exception_ptr failure;
    bool saved = false;
    try {
        saved = co_await m_registry->saveIfUnchanged(session, revision);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (!failure) {
        // Removes only the entry this save filed, not one a later persist put in its place. This
        // also happens when saved is false, so tokens the registry turned down are not tried
        // again.
        if (const auto it = m_pending.find(realm); it != m_pending.end() &&
                                                   it->second.revision == revision + 1 &&
                                                   it->second.generation == generation) {
            m_pending.erase(it);
        }
        co_return saved;
    }
    if (isCurrent(realm, generation, revision + 1)) {
        throw SessionRecoveryException(QStringLiteral("登录状态暂时无法保存，请稍后重试"));
    }
    discardObsolete();
    co_return false;
}

// Without a revision the registry's present one is used, so the session as it is now gets cleared.
// After the await only locals are used, so the coordinator may be gone by then. A failed clear is
// logged and swallowed, and performRefresh still returns false to its caller.
QCoro::Task<void> SessionRefreshCoordinator::invalidate(SessionRealm realm, std::optional<qint64> revision)
{
    QPointer<SessionRegistry> registry = m_registry;
    if (!registry) {
        co_return;
    }
    const qint64 expected = revision.value_or(registry->revisionFor(realm));
    std::exception_ptr failure;
    try {
        co_await registry->clearIfUnchanged(realm, expected);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString what = QStringLiteral("unknown");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            what = QString::fromUtf8(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
        } catch (...) {
        }
        std::fprintf(stderr, "[Auth] Failed to delete %s session: %s\n", qPrintable(sessionRealmCode(realm)),
                     qPrintable(what));
    }
}
