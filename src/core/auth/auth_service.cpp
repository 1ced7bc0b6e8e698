/*
 * Stores and clears the management session through the session registry and mirrors its access
 * token into the runtime context. The registry's change signal, a finished save and a finished
 * clear all lead to syncRuntimeAuth, which compares with the last synced values and so stays quiet
 * on repeats. The coroutines hold guarded pointers, because the service or the registry may be
 * deleted while they wait. The holder at the end owns the services by realm and disposes a service
 * when it is replaced or released.
 */
#include "core/auth/auth_service.h"

#include "core/config/build_environment.h"
#include "core/holders.h"
#include "core/runtime_context.h"

#include <map>

AuthService::AuthService(SessionRegistry *registry, AuthLogoutApi logoutApi, RealmTest isRealmActive,
                         QObject *parent)
    : ChangeNotifier(parent)
    , m_registry(registry)
    , m_logoutApi(std::move(logoutApi))
    , m_isRealmActive(std::move(isRealmActive))
{
    // A null registry is accepted here: session() is then empty, while saving and clearing throw
    // StateError.
    if (registry) {
        m_registryConnection =
            connect(registry, &ChangeNotifier::changed, this, &AuthService::syncRuntimeAuth);
    }
}

AuthService::~AuthService() = default;

QString AuthService::builtInClientId(SessionRealm realm)
{
    const BuildSettings &settings = BuildSettings::compiled();
    // Any realm other than management gets the worker id.
    return realm == SessionRealm::management ? settings.managementClientId : settings.workerClientId;
}

std::optional<SessionSnapshot> AuthService::session() const
{
    return m_registry ? m_registry->sessionFor(m_realm) : std::nullopt;
}

std::optional<QString> AuthService::sessionRestoreNotice() const
{
    if (m_registry && m_registry->managementEntryDiscarded()) {
        return QStringLiteral("登录信息需要更新，请重新登录以确认业务类型");
    }
    return std::nullopt;
}

QCoro::Task<void> AuthService::saveLoginSession(QString accessToken, QString clientId, qint64 expireIn,
                                                ManagementBusinessDomain businessDomain,
                                                qint64 refreshExpireIn, QString refreshToken,
                                                std::optional<QString> subjectId)
{
    // Taken before the first suspension, since a deleted service's members, m_registry included,
    // must not be read afterwards.
    QPointer<AuthService> self(this);
    QPointer<SessionRegistry> registry = m_registry;
    if (!registry) {
        throw StateError(QStringLiteral("SessionRegistry has not been initialized."));
    }
    SessionSnapshot snapshot;
    snapshot.realm = m_realm;
    snapshot.accessToken = std::move(accessToken);
    snapshot.refreshToken = std::move(refreshToken);
    snapshot.expireIn = expireIn;
    snapshot.refreshExpireIn = refreshExpireIn;
    snapshot.clientId = clientId.isEmpty() ? builtInClientId(m_realm) : std::move(clientId);
    snapshot.subjectId = std::move(subjectId);
    snapshot.subjectType = QStringLiteral("sys_user");
    snapshot.businessDomain = businessDomain;
    co_await registry->save(std::move(snapshot));
    // If the registry's signal has already brought the sync about, this call finds nothing changed
    // and returns early.
    if (self) {
        self->syncRuntimeAuth();
    }
}

QCoro::Task<void> AuthService::clearSession()
{
    QPointer<AuthService> self(this);
    QPointer<SessionRegistry> registry = m_registry;
    if (!registry) {
        throw StateError(QStringLiteral("SessionRegistry has not been initialized."));
    }
    co_await registry->clear();
    if (self) {
        self->syncRuntimeAuth();
    }
}

QCoro::Task<void> AuthService::logout()
{
    QPointer<AuthService> self(this);
    // A copy of the snapshot, so the client id and refresh token stay usable during the request
    // whatever happens to the registry.
    const auto current = session();
    if (current && current->hasAccessToken()) {
        const QString clientId = current->clientId.isEmpty() ? builtInClientId(m_realm) : current->clientId;
        // Kept outside the handler because co_await is not allowed inside a catch block.
        std::exception_ptr failure;
        try {
            co_await m_logoutApi.logout(clientId, current->refreshToken);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return;
        }
        if (failure) {
            // Signing out always takes effect locally; the caller still learns that the service
            // was not told, whatever the local clear reports.
            try {
                co_await self->clearSession();
            } catch (...) {
            }
            std::rethrow_exception(failure);
        }
    }
    // Reached without a usable token or after an accepted sign-out; self was checked after the
    // only wait on the way here.
    co_await self->clearSession();
}

void AuthService::syncRuntimeAuth()
{
    // A save or clear that was still waiting at dispose may call in here later.
    if (isDisposed()) {
        return;
    }
    std::optional<QString> token;
    if (const auto current = session()) {
        token = current->accessToken;
    }
    // An unset test counts as inactive; calling an empty std::function would throw.
    const bool active = m_isRealmActive && m_isRealmActive(m_realm);
    const qint64 generation = m_registry ? m_registry->generationFor(m_realm) : 0;
    // m_synced lets the first call through: no session, generation 0 and inactive equal the
    // fields' initial values, so listeners would otherwise hear nothing. The generation catches a
    // session change that leaves the token text the same.
    if (m_synced && token == m_lastAccessToken && generation == m_lastGeneration && active == m_lastActive) {
        return;
    }
    // Recorded before notifying, so a listener that leads back here stops at the check above
    // unless something changed again.
    m_lastAccessToken = token;
    m_lastGeneration = generation;
    m_lastActive = active;
    m_synced = true;
    // While the realm is inactive the runtime context is left as it is; only the listeners are
    // told.
    if (active) {
        if (token && !token->isEmpty()) {
            RuntimeContextHolder::set(RuntimeContextHolder::current().copyWith(AuthContext{*token}));
        } else {
            RuntimeContextHolder::reset();
        }
    }
    notifyListeners();
}

void AuthService::dispose()
{
    disconnect(m_registryConnection);
    ChangeNotifier::dispose();
}

namespace {

std::map<SessionRealm, AuthService *> &authServices()
{
    static std::map<SessionRealm, AuthService *> services;
    return services;
}

} // namespace

void AuthServiceHolder::registerInstance(AuthService *service)
{
    static bool releaserAdded = false;
    if (!releaserAdded) {
        releaserAdded = true;
        Holders::addReleaser([] { release(); });
    }
    if (!service) {
        return;
    }
    // Creates an empty slot for a new realm. The slot is refilled before the previous service is
    // disposed, so a lookup during that disposal finds the new one.
    AuthService *&slot = authServices()[service->realm()];
    if (slot == service) {
        return;
    }
    AuthService *previous = slot;
    slot = service;
    if (previous) {
        disposeAndDelete(previous);
    }
}

AuthService &AuthServiceHolder::forRealm(SessionRealm realm)
{
    AuthService *service = tryForRealm(realm);
    if (!service) {
        throw StateError(QStringLiteral("AuthService has not been initialized for realm: %1.")
                             .arg(sessionRealmCode(realm)));
    }
    return *service;
}

AuthService *AuthServiceHolder::tryForRealm(SessionRealm realm)
{
    const auto it = authServices().find(realm);
    return it == authServices().end() ? nullptr : it->second;
}

void AuthServiceHolder::release()
{
    // The map is emptied before the first deletion, so a lookup made while a service is being
    // disposed finds none instead of a dying one.
    auto services = std::exchange(authServices(), {});
    for (auto &[realm, service] : services) {
        disposeAndDelete(service);
    }
}
