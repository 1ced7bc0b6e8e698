#pragma once

#include "core/change_notifier.h"
#include "core/session/management_domain_scope.h"
#include "core/session/portal_controller.h"

#include <exception>
#include <optional>

enum class ScopeLoadStatus
{
    uninitialized,
    loading,
    ready,
    failed
};

// What a scope-bound load publishes: its status, the scope and tenant the data belongs to, the
// snapshot while ready and the failure, exactly as thrown, while failed. Every change notifies.
class ScopeBoundContextBase : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScopeBoundContextBase)

public:
    ~ScopeBoundContextBase() override;

    ScopeLoadStatus status() const { return m_status; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    const std::optional<ManagementDomainScope> &scope() const { return m_scope; }
    std::exception_ptr error() const { return m_error; }

    void beginLoading(ManagementDomainScope scope, std::optional<QString> tenantId);
    void setFailed(std::exception_ptr error, ManagementDomainScope scope, std::optional<QString> tenantId);
    // Back to uninitialized; notifies nobody when there is nothing to clear.
    void reset();

protected:
    explicit ScopeBoundContextBase(QObject *parent);

    const std::optional<AppPortal> &portalField() const { return m_portal; }
    // The common fields of a ready state; the derived class has stored the snapshot already.
    void markReady(ManagementDomainScope scope, std::optional<QString> tenantId);
    virtual bool hasSnapshot() const = 0;
    virtual void clearSnapshot() = 0;

private:
    ScopeLoadStatus m_status = ScopeLoadStatus::uninitialized;
    std::optional<AppPortal> m_portal;
    std::optional<QString> m_tenantId;
    std::optional<ManagementDomainScope> m_scope;
    std::exception_ptr m_error;
};

// The context of one kind of snapshot (capabilities, permissions, menu).
template <typename Snapshot>
class ScopeBoundContext : public ScopeBoundContextBase
{
public:
    const std::optional<Snapshot> &snapshot() const { return m_snapshot; }
    // The snapshot while ready for the given scope; none while loading, failed or another scope's,
    // so what a shell reads never belongs to an earlier sign-in.
    const Snapshot *readySnapshotFor(const ManagementDomainScope &scope) const
    {
        return status() == ScopeLoadStatus::ready && m_snapshot && m_snapshot->scope() == scope ? &*m_snapshot
                                                                                                : nullptr;
    }

    void setReady(Snapshot snapshot)
    {
        const ManagementDomainScope scope = snapshot.scope();
        const std::optional<QString> tenantId = snapshot.tenantId();
        m_snapshot.emplace(std::move(snapshot));
        markReady(scope, tenantId);
    }

protected:
    explicit ScopeBoundContext(QObject *parent)
        : ScopeBoundContextBase(parent)
    {}

    bool hasSnapshot() const override { return m_snapshot.has_value(); }
    void clearSnapshot() override { m_snapshot.reset(); }

private:
    std::optional<Snapshot> m_snapshot;
};
