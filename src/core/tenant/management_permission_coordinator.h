#pragma once

#include "core/holders.h"
#include "core/tenant/management_permission_api.h"
#include "core/tenant/management_permission_context.h"
#include "core/tenant/scope_bound_loader.h"

#include <exception>

// Thrown to the callers of a permission load that is no longer current.
class ManagementPermissionLoadCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "ManagementPermissionLoadCancelled"; }
};

struct ManagementPermissionLoadPolicy
{
    using Value = OrderedTextSet;
    using Snapshot = ManagementPermissionSnapshot;
    using Cancelled = ManagementPermissionLoadCancelled;

    static QString inactiveMessage();
    static Snapshot snapshotOf(const Value &value, const ManagementDomainScope &scope);
    // The snapshot's own set (shared, not copied); empty without one.
    static Value heldValue(const std::optional<Snapshot> &snapshot);
};

// Loads the signed-in user's permission codes for the active scope.
class ManagementPermissionCoordinator final : public ScopeBoundLoader<ManagementPermissionLoadPolicy>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManagementPermissionCoordinator)

public:
    ManagementPermissionCoordinator(ManagementPermissionContext *context, PortalController *portal,
                                    SessionRegistry *registry, ApiGetOperation get = managementApiGet(),
                                    QObject *parent = nullptr);
    ~ManagementPermissionCoordinator() override;
};

struct ManagementPermissionCoordinatorHolder
    : Holder<ManagementPermissionCoordinatorHolder, ManagementPermissionCoordinator>
{
    static QString typeName() { return QStringLiteral("ManagementPermissionCoordinator"); }
};
