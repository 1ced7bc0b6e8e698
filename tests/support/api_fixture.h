#pragma once

#include "core/net/api_client.h"
#include "core/net/session_refresh.h"
#include "core/session/session_registry.h"
#include "service/local_service.h"

#include "support/memory_secure_store.h"

#include <memory>

// A signed-in world for API tests: the local service over HTTPS (its CA trusted the normal way),
// a session registry over an in-memory secure store, the refresh coordinator over the real HTTP
// gateway, and an ApiClient of the management realm pointed at the service.
class ApiFixture final
{
public:
    explicit ApiFixture(LocalService::Protocol protocol = LocalService::Protocol::Https);
    // The same world against a plain-HTTP service elsewhere (another process, for benchmarks that
    // keep the service's work off the client's cores); `service` is then never started.
    explicit ApiFixture(const QString &serviceBaseUrl);
    ~ApiFixture();

    LocalService service;
    MemorySessionStorageFixture storage;
    SessionRegistry *registry = nullptr;
    SessionRefreshCoordinator *refresh = nullptr;
    std::unique_ptr<ApiClient> client;

    static QString clientId() { return QStringLiteral("0123456789abcdef0123456789abcdef"); }

    // Commits a management session of the domain; returns false when the registry refused it.
    bool signIn(const QString &accessToken = QStringLiteral("access-1"),
                ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                const QString &subjectId = QStringLiteral("u1"),
                const QString &refreshToken = QStringLiteral("refresh-1"));
    bool signOut();
    std::optional<ManagementDomainScope> scope() const { return registry->managementDomainScope(); }

private:
    void connectTo(const QString &baseUrl);
};
