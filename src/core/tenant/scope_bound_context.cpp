/*
 * Moves the shared load state between uninitialized, loading, ready and failed. Each transition
 * writes all its fields before it notifies, so a listener that reads the context sees one
 * consistent state.
 */
#include "core/tenant/scope_bound_context.h"

ScopeBoundContextBase::ScopeBoundContextBase(QObject *parent)
    : ChangeNotifier(parent)
{}

ScopeBoundContextBase::~ScopeBoundContextBase() = default;

void ScopeBoundContextBase::beginLoading(ManagementDomainScope scope, std::optional<QString> tenantId)
{
    m_status = ScopeLoadStatus::loading;
    m_portal = AppPortal::management;
    m_scope = std::move(scope);
    m_tenantId = std::move(tenantId);
    // Drops the earlier data at once, so a reload does not show the previous scope's snapshot
    // while it waits.
    clearSnapshot();
    m_error = nullptr;
    notifyListeners();
}

// Unlike the other transitions it leaves the snapshot alone, because setReady has stored it just
// before; clearing it here would publish ready without data.
void ScopeBoundContextBase::markReady(ManagementDomainScope scope, std::optional<QString> tenantId)
{
    m_status = ScopeLoadStatus::ready;
    m_portal = AppPortal::management;
    m_scope = std::move(scope);
    m_tenantId = std::move(tenantId);
    m_error = nullptr;
    notifyListeners();
}

void ScopeBoundContextBase::setFailed(std::exception_ptr error, ManagementDomainScope scope,
                                      std::optional<QString> tenantId)
{
    m_status = ScopeLoadStatus::failed;
    m_portal = AppPortal::management;
    m_scope = std::move(scope);
    m_tenantId = std::move(tenantId);
    clearSnapshot();
    m_error = std::move(error);
    notifyListeners();
}

void ScopeBoundContextBase::reset()
{
    // The scope needs no test of its own, as it is set and cleared together with the portal.
    if (m_status == ScopeLoadStatus::uninitialized && !m_portal && !m_tenantId && !hasSnapshot() &&
        !m_error) {
        return;
    }
    m_status = ScopeLoadStatus::uninitialized;
    m_portal.reset();
    m_tenantId.reset();
    m_scope.reset();
    clearSnapshot();
    m_error = nullptr;
    notifyListeners();
}
