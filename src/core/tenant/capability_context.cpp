/*
 * Answers whether a tenant holds given capability codes, from a snapshot that ties the codes to
 * one scope and tenant. The context checks portal and status before it consults its snapshot.
 */
#include "core/tenant/capability_context.h"

#include <algorithm>

CapabilitySnapshot::CapabilitySnapshot(const QStringList &codes, ManagementDomainScope scope,
                                       std::optional<QString> tenantId)
    : m_scope(std::move(scope))
    , m_tenantId(std::move(tenantId))
    , m_codes(codes)
{}

bool CapabilitySnapshot::enablesAll(const QStringList &codes) const
{
    // An empty list gives true, since no code is missing.
    return std::all_of(codes.begin(), codes.end(),
                       [this](const QString &code) { return m_codes.contains(code); });
}

CapabilityContext::CapabilityContext(QObject *parent)
    : ScopeBoundContext<CapabilitySnapshot>(parent)
{}

CapabilityContext::~CapabilityContext() = default;

bool CapabilityContext::enablesAll(const QStringList &codes) const
{
    // The null test must stand before the dereference; here even an empty list needs a ready
    // snapshot.
    return portal() == AppPortal::management && status() == CapabilityLoadStatus::ready && snapshot() &&
           snapshot()->enablesAll(codes);
}

const CapabilitySnapshot *readyCapabilitiesFor(const ManagementDomainScope &scope)
{
    const CapabilityContext *context = CapabilityContextHolder::tryInstance();
    return context ? context->readySnapshotFor(scope) : nullptr;
}
