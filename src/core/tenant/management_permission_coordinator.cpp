/*
 * Supplies the permission-specific parts of the generic scope-bound loader: the inactive message,
 * the conversions between code set and snapshot, and a fetch that reads through the permission
 * API.
 */
#include "core/tenant/management_permission_coordinator.h"

#include <memory>

QString ManagementPermissionLoadPolicy::inactiveMessage()
{
    return QStringLiteral("Management permission scope is not active.");
}

// The snapshot rebuilds its set from the plain list; the values are already trimmed and unique, so
// codes and order stay the same.
ManagementPermissionSnapshot ManagementPermissionLoadPolicy::snapshotOf(const OrderedTextSet &value,
                                                                        const ManagementDomainScope &scope)
{
    return ManagementPermissionSnapshot(value.values(), scope, scope.tenantId());
}

OrderedTextSet
ManagementPermissionLoadPolicy::heldValue(const std::optional<ManagementPermissionSnapshot> &snapshot)
{
    return snapshot ? snapshot->permissions() : OrderedTextSet();
}

// The fetch ignores the scope because both domains use one permission route. The lambda owns the
// API through a shared pointer, which keeps it alive as long as some copy of the fetch exists.
ManagementPermissionCoordinator::ManagementPermissionCoordinator(ManagementPermissionContext *context,
                                                                 PortalController *portal,
                                                                 SessionRegistry *registry,
                                                                 ApiGetOperation get, QObject *parent)
    : ScopeBoundLoader<ManagementPermissionLoadPolicy>(
          context, portal, registry,
          [api = std::make_shared<const ManagementPermissionApi>(std::move(get))](ManagementDomainScope) {
              return api->getCurrentPermissions();
          },
          parent)
{}

ManagementPermissionCoordinator::~ManagementPermissionCoordinator() = default;
