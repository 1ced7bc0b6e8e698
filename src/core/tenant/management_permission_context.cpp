/*
 * Holds one load's permission codes and answers checks against them; the context adds the
 * condition that the load is ready.
 */
#include "core/tenant/management_permission_context.h"

ManagementPermissionSnapshot::ManagementPermissionSnapshot(const QStringList &permissions,
                                                           ManagementDomainScope scope,
                                                           std::optional<QString> tenantId)
    : m_scope(std::move(scope))
    , m_tenantId(std::move(tenantId))
    , m_permissions(permissions)
{}

// The stored codes are trimmed, so the argument must be too: " system:user:list " matches
// "system:user:list". Case still counts.
bool ManagementPermissionSnapshot::has(const QString &code) const
{
    return m_permissions.contains(code.trimmed());
}

ManagementPermissionContext::ManagementPermissionContext(QObject *parent)
    : ScopeBoundContext<ManagementPermissionSnapshot>(parent)
{}

ManagementPermissionContext::~ManagementPermissionContext() = default;

// The snapshot test guards the dereference that follows.
bool ManagementPermissionContext::has(const QString &code) const
{
    return status() == ManagementPermissionLoadStatus::ready && snapshot() && snapshot()->has(code);
}
