/*
 * Construction and destruction of the menu snapshot and its context; the snapshot moves its
 * by-value arguments in, and the state handling is inherited.
 */
#include "core/tenant/desktop_menu_context.h"

DesktopMenuSnapshot::DesktopMenuSnapshot(ManagementDomainScope scope, std::optional<QString> tenantId,
                                         QList<DesktopMenuRoute> routes)
    : m_scope(std::move(scope))
    , m_tenantId(std::move(tenantId))
    , m_routes(std::move(routes))
{}

DesktopMenuContext::DesktopMenuContext(QObject *parent)
    : ScopeBoundContext<DesktopMenuSnapshot>(parent)
{}

DesktopMenuContext::~DesktopMenuContext() = default;
