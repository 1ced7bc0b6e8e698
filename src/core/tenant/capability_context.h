#pragma once

#include "core/holders.h"
#include "core/tenant/ordered_text_set.h"
#include "core/tenant/scope_bound_context.h"

using CapabilityLoadStatus = ScopeLoadStatus;

// What one successful capability load produced, for the scope it was started in.
class CapabilitySnapshot final
{
public:
    CapabilitySnapshot(const QStringList &codes, ManagementDomainScope scope,
                       std::optional<QString> tenantId);

    AppPortal portal() const { return AppPortal::management; }
    const ManagementDomainScope &scope() const { return m_scope; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    const OrderedTextSet &codes() const { return m_codes; }
    // Every given code held, compared exactly.
    bool enablesAll(const QStringList &codes) const;

private:
    ManagementDomainScope m_scope;
    std::optional<QString> m_tenantId;
    OrderedTextSet m_codes;
};

// The process's published tenant capabilities.
class CapabilityContext final : public ScopeBoundContext<CapabilitySnapshot>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CapabilityContext)

public:
    explicit CapabilityContext(QObject *parent = nullptr);
    ~CapabilityContext() override;

    const std::optional<AppPortal> &portal() const { return portalField(); }
    // Only while ready for the management portal, with every code held.
    bool enablesAll(const QStringList &codes) const;
};

struct CapabilityContextHolder : Holder<CapabilityContextHolder, CapabilityContext>
{
    static QString typeName() { return QStringLiteral("CapabilityContext"); }
};

// The published capabilities while ready for the scope (see readySnapshotFor); none without a context.
const CapabilitySnapshot *readyCapabilitiesFor(const ManagementDomainScope &scope);
