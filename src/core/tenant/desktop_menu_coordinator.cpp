/*
 * Supplies the menu-specific parts of the generic scope-bound loader: the message for an inactive
 * scope, the conversions between route list and snapshot, and the fetch itself.
 */
#include "core/tenant/desktop_menu_coordinator.h"

#include <memory>

QString DesktopMenuLoadPolicy::inactiveMessage()
{
    return QStringLiteral("Management menu scope is not active.");
}

// The tenant is taken from the same scope that is stored, so the two fields of a snapshot cannot
// disagree.
DesktopMenuSnapshot DesktopMenuLoadPolicy::snapshotOf(const QList<DesktopMenuRoute> &value,
                                                      const ManagementDomainScope &scope)
{
    return DesktopMenuSnapshot(scope, scope.tenantId(), value);
}

QList<DesktopMenuRoute> DesktopMenuLoadPolicy::heldValue(const std::optional<DesktopMenuSnapshot> &snapshot)
{
    return snapshot ? snapshot->routes() : QList<DesktopMenuRoute>();
}

// The fetch ignores its scope because the menu route is the same for both domains. Copies of the
// lambda share one repository through the shared pointer.
DesktopMenuCoordinator::DesktopMenuCoordinator(DesktopMenuContext *context, PortalController *portal,
                                               SessionRegistry *registry, ApiGetOperation get,
                                               QObject *parent)
    : ScopeBoundLoader<DesktopMenuLoadPolicy>(
          context, portal, registry,
          [repository = std::make_shared<const DesktopMenuRepository>(DesktopMenuApi(std::move(get)))](
              ManagementDomainScope) { return repository->getCurrentMenus(); },
          parent)
{}

DesktopMenuCoordinator::~DesktopMenuCoordinator() = default;
