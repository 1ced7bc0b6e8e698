#pragma once

#include "core/holders.h"
#include "core/tenant/ordered_text_set.h"
#include "core/tenant/scope_bound_context.h"

using ManagementPermissionLoadStatus = ScopeLoadStatus;

// What one successful permission load produced, for the scope it was started in.
class ManagementPermissionSnapshot final
{
public:
    ManagementPermissionSnapshot(const QStringList &permissions, ManagementDomainScope scope,
                                 std::optional<QString> tenantId);

    const ManagementDomainScope &scope() const { return m_scope; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    const OrderedTextSet &permissions() const { return m_permissions; }
    // The trimmed code, compared exactly; "*:*:*" grants nothing here.
    bool has(const QString &code) const;

private:
    ManagementDomainScope m_scope;
    std::optional<QString> m_tenantId;
    OrderedTextSet m_permissions;
};

// The process's published permission codes of the signed-in management user.
class ManagementPermissionContext final : public ScopeBoundContext<ManagementPermissionSnapshot>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManagementPermissionContext)

public:
    explicit ManagementPermissionContext(QObject *parent = nullptr);
    ~ManagementPermissionContext() override;

    // False unless ready, so every check refuses until the load has succeeded.
    bool has(const QString &code) const;
};

struct ManagementPermissionContextHolder
    : Holder<ManagementPermissionContextHolder, ManagementPermissionContext>
{
    static QString typeName() { return QStringLiteral("ManagementPermissionContext"); }
};
