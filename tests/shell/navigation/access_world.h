/*
 * Sets up the session and access state that navigation code reads through process-wide holders.
 * The constructor registers the registry, unless a shared one is given, and three empty contexts.
 * A test then calls signIn() for a scope and the load methods to fill the contexts for that scope.
 * The raw pointers kept here are the registered instances, so a change made through them reaches
 * code that looked them up through a holder.
 */
#pragma once

#include "core/session/session_registry.h"
#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/management_permission_context.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/memory_secure_store.h"
#include "support/test_support.h"

// A signed-in registry and the three access contexts in their holders, which tests fill directly.
class AccessWorld final
{
public:
    // With a registry of its own, or over one a fixture already holds (and keeps).
    explicit AccessWorld(SessionRegistry *shared = nullptr)
        : ownsRegistry(shared == nullptr)
    {
        if (shared) {
            registry = shared;
        } else {
            // Backed by the fixture's in-memory storage; restoring is awaited so that signIn()
            // starts from a settled registry.
            registry = new SessionRegistry(storage.storage);
            SessionRegistryHolder::registerInstance(registry);
            awaitOutcome(registry->restoreAll());
        }
        // The contexts start without data, so code built before a load method runs sees them as
        // not ready.
        permissions = new ManagementPermissionContext;
        ManagementPermissionContextHolder::registerInstance(permissions);
        capabilities = new CapabilityContext;
        CapabilityContextHolder::registerInstance(capabilities);
        menu = new DesktopMenuContext;
        DesktopMenuContextHolder::registerInstance(menu);
    }

    ~AccessWorld()
    {
        // Released in the reverse order of registration, with the registry last. A shared registry
        // stays registered for the fixture that owns it.
        DesktopMenuContextHolder::release();
        CapabilityContextHolder::release();
        ManagementPermissionContextHolder::release();
        if (ownsRegistry) {
            SessionRegistryHolder::release();
        }
    }

    // A copy would release the same holders a second time.
    AccessWorld(const AccessWorld &) = delete;
    AccessWorld &operator=(const AccessWorld &) = delete;

    // Commits a management session and returns its scope.
    ManagementDomainScope signIn(ManagementBusinessDomain domain = ManagementBusinessDomain::factory,
                                 const QString &subject = QStringLiteral("u1"))
    {
        SessionSnapshot session;
        session.realm = SessionRealm::management;
        // Derived from the subject, so signing in as "u1" and then "u2" yields sessions that
        // differ in their tokens too.
        session.accessToken = QStringLiteral("token-") + subject;
        session.refreshToken = QStringLiteral("refresh-") + subject;
        session.clientId = QStringLiteral("0123456789abcdef0123456789abcdef");
        session.subjectId = subject;
        session.tenantId = QStringLiteral("000001");
        session.businessDomain = domain;
        // Saving must finish first, because the scope returned below is read back from the
        // registry.
        awaitOutcome(registry->save(session));
        return *registry->managementDomainScope();
    }

    // A page route per component, all at the top level.
    static QList<DesktopMenuRoute> menuOf(const QStringList &components)
    {
        QList<DesktopMenuRoute> routes;
        for (const QString &component : components) {
            routes.append(DesktopMenuRoute(QStringLiteral("page"), component, false, false, {}));
        }
        return routes;
    }

    // The components of every feature code given, through the resolver's own map.
    static QList<DesktopMenuRoute> menuGranting(const QStringList &codes)
    {
        QStringList components;
        for (const QString &code : codes) {
            // The map runs from component to code, so it is searched backwards. The first
            // component found for a code is enough, and a code without one adds nothing.
            for (const auto &pair : DesktopMenuResolver::componentFeatures()) {
                if (pair.second == code) {
                    components.append(pair.first);
                    break;
                }
            }
        }
        return menuOf(components);
    }

    void loadAll(const ManagementDomainScope &scope, const QStringList &permissionCodes,
                 const QStringList &capabilityCodes, const QList<DesktopMenuRoute> &routes)
    {
        // Each call makes one context ready, so listeners are told three times and see two partly
        // loaded states on the way.
        loadMenu(scope, routes);
        loadPermissions(scope, permissionCodes);
        loadCapabilities(scope, capabilityCodes);
    }

    void loadMenu(const ManagementDomainScope &scope, const QList<DesktopMenuRoute> &routes)
    {
        menu->setReady(DesktopMenuSnapshot(scope, scope.tenantId(), routes));
    }

    void loadPermissions(const ManagementDomainScope &scope, const QStringList &codes)
    {
        permissions->setReady(ManagementPermissionSnapshot(codes, scope, scope.tenantId()));
    }

    void loadCapabilities(const ManagementDomainScope &scope, const QStringList &codes)
    {
        capabilities->setReady(CapabilitySnapshot(codes, scope, scope.tenantId()));
    }

    bool ownsRegistry = true;
    // Destroyed after the destructor body has run, so it outlives a registry released there.
    MemorySessionStorageFixture storage;
    SessionRegistry *registry = nullptr;
    ManagementPermissionContext *permissions = nullptr;
    CapabilityContext *capabilities = nullptr;
    DesktopMenuContext *menu = nullptr;
};
