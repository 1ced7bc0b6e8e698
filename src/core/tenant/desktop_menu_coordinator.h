#pragma once

#include "core/holders.h"
#include "core/tenant/desktop_menu_api.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/scope_bound_loader.h"

#include <exception>

// Thrown to the callers of a menu load that is no longer current.
class DesktopMenuLoadCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "DesktopMenuLoadCancelled"; }
};

struct DesktopMenuLoadPolicy
{
    using Value = QList<DesktopMenuRoute>;
    using Snapshot = DesktopMenuSnapshot;
    using Cancelled = DesktopMenuLoadCancelled;

    static QString inactiveMessage();
    static Snapshot snapshotOf(const Value &value, const ManagementDomainScope &scope);
    // The snapshot's own route list (shared, not copied); empty without one.
    static Value heldValue(const std::optional<Snapshot> &snapshot);
};

// Loads the user's menu tree for the active scope. Starts before the capability and permission
// coordinators.
class DesktopMenuCoordinator final : public ScopeBoundLoader<DesktopMenuLoadPolicy>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMenuCoordinator)

public:
    DesktopMenuCoordinator(DesktopMenuContext *context, PortalController *portal, SessionRegistry *registry,
                           ApiGetOperation get = managementApiGet(), QObject *parent = nullptr);
    ~DesktopMenuCoordinator() override;
};

struct DesktopMenuCoordinatorHolder : Holder<DesktopMenuCoordinatorHolder, DesktopMenuCoordinator>
{
    static QString typeName() { return QStringLiteral("DesktopMenuCoordinator"); }
};
