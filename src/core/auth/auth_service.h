#pragma once

#include "core/auth/auth_logout_api.h"
#include "core/change_notifier.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

// The management realm's session service: stores a new sign-in through the registry, signs out
// (service first, then always locally) and keeps the runtime context's token in step with the
// management session while that realm is the active one.
class AuthService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthService)

public:
    // Whether a realm is the active one (start-up: management while the portal's active one is
    // management).
    using RealmTest = std::function<bool(SessionRealm realm)>;

    AuthService(SessionRegistry *registry, AuthLogoutApi logoutApi, RealmTest isRealmActive,
                QObject *parent = nullptr);
    ~AuthService() override;

    SessionRealm realm() const { return m_realm; }
    std::optional<SessionSnapshot> session() const;
    // "登录信息需要更新，请重新登录以确认业务类型" while the registry discarded a malformed stored session.
    std::optional<QString> sessionRestoreNotice() const;

    // Completes once the registry has committed the new session; fails with the registry's error.
    // An empty client id stores the realm's built-in one.
    QCoro::Task<void> saveLoginSession(QString accessToken, QString clientId, qint64 expireIn,
                                       ManagementBusinessDomain businessDomain, qint64 refreshExpireIn,
                                       QString refreshToken, std::optional<QString> subjectId);
    QCoro::Task<void> clearSession();
    // The service's sign-out (when there is a usable session), then the local clear, which runs even
    // when the sign-out failed; that failure then reaches the caller.
    QCoro::Task<void> logout();

    // Brings the runtime context in step with the management session; notifies only when the token,
    // the generation or the active flag changed since the last sync. Start-up calls it once after
    // registration; the registry's changes call it from then on.
    void syncRuntimeAuth();

    // Stops listening to the registry, then disposes the notifier.
    void dispose() override;

    // The realm's built-in client identifier.
    static QString builtInClientId(SessionRealm realm);

private:
    QPointer<SessionRegistry> m_registry;
    SessionRealm m_realm = SessionRealm::management;
    AuthLogoutApi m_logoutApi;
    RealmTest m_isRealmActive;
    std::optional<QString> m_lastAccessToken;
    bool m_lastActive = false;
    qint64 m_lastGeneration = 0;
    bool m_synced = false;
    QMetaObject::Connection m_registryConnection;
};

// One service per realm; only the management realm is ever registered.
class AuthServiceHolder final
{
public:
    // Holds the service under its realm (taking ownership); the same service again does nothing,
    // another one disposes and deletes the one held before.
    static void registerInstance(AuthService *service);
    // Fails with StateError "AuthService has not been initialized for realm: <code>." while empty.
    static AuthService &forRealm(SessionRealm realm = SessionRealm::management);
    static AuthService *tryForRealm(SessionRealm realm = SessionRealm::management);
    static void release();
};
