/*
 * Builds a session registry, refresh coordinator and API client over one base URL and takes them
 * down in reverse order. Both constructors end in connectTo(), which publishes the first two
 * through their holders. signIn() and signOut() then change the registry's session and wait for
 * the result.
 */
#include "api_fixture.h"

#include "support/test_support.h"

ApiFixture::ApiFixture(LocalService::Protocol protocol)
    : service(protocol)
{
    service.start();
    if (protocol == LocalService::Protocol::Https) {
        TestCertificateAuthority::shared().trustInQt();
    }
    connectTo(service.baseUrl());
}

ApiFixture::ApiFixture(const QString &serviceBaseUrl)
    : service(LocalService::Protocol::Http)
{
    connectTo(serviceBaseUrl);
}

void ApiFixture::connectTo(const QString &baseUrl)
{
    registry = new SessionRegistry(storage.storage);
    SessionRegistryHolder::registerInstance(registry);
    // Restores before the coordinator and client are built on this registry.
    awaitOutcome(registry->restoreAll());
    auto gateway = std::make_shared<HttpSessionRefreshGateway>(baseUrl, baseUrl);
    refresh = new SessionRefreshCoordinator(gateway, registry);
    SessionRefreshCoordinatorHolder::registerInstance(refresh);
    client = std::make_unique<ApiClient>(SessionRealm::management, baseUrl, clientId());
}

ApiFixture::~ApiFixture()
{
    // The client goes first, then the coordinator, which was given the registry's pointer, and the
    // registry after them.
    client.reset();
    SessionRefreshCoordinatorHolder::release();
    SessionRegistryHolder::release();
    service.stop();
}

bool ApiFixture::signIn(const QString &accessToken, ManagementBusinessDomain domain, const QString &subjectId,
                        const QString &refreshToken)
{
    SessionSnapshot session;
    session.realm = SessionRealm::management;
    session.accessToken = accessToken;
    session.refreshToken = refreshToken;
    session.clientId = clientId();
    session.subjectId = subjectId;
    session.subjectType = QStringLiteral("sys_user");
    session.tenantId = QStringLiteral("000001");
    session.businessDomain = domain;
    const auto outcome = awaitOutcome(registry->save(session));
    // An outcome that never finished counts as a failure even though it carries no error.
    return outcome.done && !outcome.error;
}

bool ApiFixture::signOut()
{
    const auto outcome = awaitOutcome(registry->clear());
    return outcome.done && !outcome.error;
}
