#pragma once

#include "core/holders.h"
#include "core/tenant/desktop_menu_route.h"
#include "core/tenant/scope_bound_context.h"

using DesktopMenuLoadStatus = ScopeLoadStatus;

// What one successful menu load produced, for the scope it was started in.
class DesktopMenuSnapshot final
{
public:
    DesktopMenuSnapshot(ManagementDomainScope scope, std::optional<QString> tenantId,
                        QList<DesktopMenuRoute> routes);

    const ManagementDomainScope &scope() const { return m_scope; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    // The top-level routes in the order of the reply.
    const QList<DesktopMenuRoute> &routes() const { return m_routes; }

private:
    ManagementDomainScope m_scope;
    std::optional<QString> m_tenantId;
    QList<DesktopMenuRoute> m_routes;
};

// The process's published menu tree of the signed-in management user.
class DesktopMenuContext final : public ScopeBoundContext<DesktopMenuSnapshot>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMenuContext)

public:
    explicit DesktopMenuContext(QObject *parent = nullptr);
    ~DesktopMenuContext() override;
};

struct DesktopMenuContextHolder : Holder<DesktopMenuContextHolder, DesktopMenuContext>
{
    static QString typeName() { return QStringLiteral("DesktopMenuContext"); }
};
