#pragma once

#include "core/session/management_domain_scope.h"
#include "core/tenant/ordered_text_set.h"

#include <optional>

class CapabilityContext;
class DesktopMenuContext;
class ManagementPermissionContext;

// The three access sources (menu, permission codes, tenant capabilities) as one workspace sees them
// at one moment. Sources loaded for another scope count as not loaded.
class DesktopAccessSnapshot final
{
public:
    static DesktopAccessSnapshot fromContexts(const CapabilityContext &capabilities,
                                              const ManagementDomainScope &scope,
                                              const DesktopMenuContext &menu,
                                              const ManagementPermissionContext &permissions);
    // Nothing loaded, so every check refuses: what a workspace sees once its contexts are gone.
    static DesktopAccessSnapshot unavailable();

    bool permissionsReady() const { return m_permissionsReady; }
    bool capabilitiesReady() const { return m_capabilitiesReady; }
    bool menuReady() const { return m_menuReady; }
    const OrderedTextSet &menuFeatures() const { return m_menuFeatures; }
    const OrderedTextSet &permissions() const { return m_permissions; }
    const OrderedTextSet &capabilities() const { return m_capabilities; }
    const std::optional<ManagementBusinessDomain> &domain() const { return m_domain; }

    // "*:*:*" grants every code; otherwise the trimmed code must be held.
    bool hasPermission(const QString &code) const;
    // Capabilities know no wildcard.
    bool hasCapability(const QString &code) const;

private:
    DesktopAccessSnapshot() = default;

    bool m_permissionsReady = false;
    bool m_capabilitiesReady = false;
    bool m_menuReady = false;
    OrderedTextSet m_menuFeatures;
    OrderedTextSet m_permissions;
    OrderedTextSet m_capabilities;
    std::optional<ManagementBusinessDomain> m_domain;
};
