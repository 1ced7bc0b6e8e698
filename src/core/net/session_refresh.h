#pragma once

#include "core/async/shared_result.h"
#include "core/holders.h"
#include "core/json.h"
#include "core/session/session_realm.h"
#include "core/session/session_snapshot.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>

class HttpTransport;
class SessionRegistry;

struct RefreshedSessionTokens
{
    QString accessToken;
    QString refreshToken;
    qint64 expireIn = 0;
    qint64 refreshExpireIn = 0;
    QString clientId;
};

// Where a refresh is sent; the HTTP one in the application, a scripted one in tests.
class SessionRefreshGateway
{
public:
    virtual ~SessionRefreshGateway() = default;
    // Throws ApiException.
    virtual QCoro::Task<RefreshedSessionTokens> refresh(QString clientId, SessionRealm realm,
                                                        QString refreshToken) = 0;
};

// POST "/auth/refresh" through plain clients without the API client's interceptors: the refresh is
// not bound to a session, carries no bearer token and never triggers a refresh itself.
class HttpSessionRefreshGateway final : public SessionRefreshGateway
{
public:
    HttpSessionRefreshGateway(QString managementBaseUrl, QString workerBaseUrl);
    ~HttpSessionRefreshGateway() override;

    QCoro::Task<RefreshedSessionTokens> refresh(QString clientId, SessionRealm realm,
                                                QString refreshToken) override;

    HttpTransport &transportFor(SessionRealm realm);

    static Json buildPayload(const QString &clientId, const QString &refreshToken);
    // Throws ApiException with "刷新令牌响应格式错误", "刷新令牌响应缺少 token", or the service's text.
    static RefreshedSessionTokens parseResponse(const Json &body);

private:
    std::unique_ptr<HttpTransport> m_management;
    std::unique_ptr<HttpTransport> m_worker;
};

// One refresh per realm at a time however many requests failed together. A refresh whose session
// was replaced or signed out meanwhile writes nothing; a rejected refresh token ends the session;
// renewed tokens that could not be stored are kept and stored by the next recover, without calling
// the service again.
class SessionRefreshCoordinator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionRefreshCoordinator)

public:
    SessionRefreshCoordinator(std::shared_ptr<SessionRefreshGateway> gateway, SessionRegistry *registry,
                              QObject *parent = nullptr);
    ~SessionRefreshCoordinator() override;

    // True when the realm now has renewed tokens stored; may throw SessionRecoveryException.
    QCoro::Task<bool> recover(SessionRealm realm);
    // Removes the realm's session unless something changed it since the revision. Never fails.
    QCoro::Task<void> invalidate(SessionRealm realm, std::optional<qint64> revision = std::nullopt);
    void dispose();

private:
    struct InFlight
    {
        qint64 generation;
        SharedResult<bool> result;
    };
    struct PendingPersist
    {
        qint64 generation;
        qint64 revision;
        SessionSnapshot session;
    };

    QCoro::Task<void> runRefresh(SessionRealm realm, SessionSnapshot session, qint64 revision,
                                 SharedResult<bool> result);
    QCoro::Task<bool> performRefresh(SessionSnapshot session, qint64 revision);
    QCoro::Task<bool> persist(SessionSnapshot session, qint64 revision, qint64 generation);
    bool isCurrent(SessionRealm realm, qint64 generation, qint64 revision) const;
    void discardObsolete();

    std::shared_ptr<SessionRefreshGateway> m_gateway;
    QPointer<SessionRegistry> m_registry;
    std::map<SessionRealm, InFlight> m_inFlight;
    std::map<SessionRealm, PendingPersist> m_pending;
    QMetaObject::Connection m_identityConnection;
    bool m_disposed = false;
};

struct SessionRefreshCoordinatorHolder : Holder<SessionRefreshCoordinatorHolder, SessionRefreshCoordinator>
{
    static QString typeName() { return QStringLiteral("SessionRefreshCoordinator"); }
};
