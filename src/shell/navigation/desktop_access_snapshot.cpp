/*
 * Copies the menu features, permission codes and capabilities of three contexts into one value, so
 * that later checks need not go back to those contexts. The scopes are compared first, then the
 * readiness flags are set, and each set is filled only under its own flag. The two lookups at the
 * end read just the copied sets.
 */
#include "shell/navigation/desktop_access_snapshot.h"

#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/management_permission_context.h"
#include "shell/navigation/desktop_menu_resolver.h"

DesktopAccessSnapshot DesktopAccessSnapshot::fromContexts(const CapabilityContext &capabilities,
                                                          const ManagementDomainScope &scope,
                                                          const DesktopMenuContext &menu,
                                                          const ManagementPermissionContext &permissions)
{
    DesktopAccessSnapshot snapshot;
    const std::optional<ManagementDomainScope> &menuScope = menu.scope();
    // All three contexts must hold the requested scope. One that differs leaves the whole snapshot
    // empty, so data of two scopes is never mixed.
    const bool scopeMatches = menuScope && *menuScope == scope && permissions.scope() == menuScope &&
                              capabilities.scope() == menuScope;
    if (!scopeMatches) {
        return snapshot;
    }
    snapshot.m_permissionsReady = permissions.status() == ScopeLoadStatus::ready;
    // A finished load for another portal still counts as not ready.
    snapshot.m_capabilitiesReady =
        capabilities.portal() == AppPortal::management && capabilities.status() == ScopeLoadStatus::ready;
    snapshot.m_menuReady = menu.status() == ScopeLoadStatus::ready;
    snapshot.m_domain = menuScope->businessDomain();
    // A ready context that holds no snapshot keeps its flag true beside an empty set.
    if (snapshot.m_menuReady && menu.snapshot()) {
        snapshot.m_menuFeatures = DesktopMenuResolver::resolve(menu.snapshot()->routes());
    }
    if (snapshot.m_permissionsReady && permissions.snapshot()) {
        snapshot.m_permissions = permissions.snapshot()->permissions();
    }
    if (snapshot.m_capabilitiesReady && capabilities.snapshot()) {
        snapshot.m_capabilities = capabilities.snapshot()->codes();
    }
    return snapshot;
}

DesktopAccessSnapshot DesktopAccessSnapshot::unavailable()
{
    return DesktopAccessSnapshot();
}

bool DesktopAccessSnapshot::hasPermission(const QString &code) const
{
    return m_permissions.contains(QStringLiteral("*:*:*")) || m_permissions.contains(code.trimmed());
}

bool DesktopAccessSnapshot::hasCapability(const QString &code) const
{
    return m_capabilities.contains(code.trimmed());
}
