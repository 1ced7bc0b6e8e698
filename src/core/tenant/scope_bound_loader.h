#pragma once

#include "core/async/ignoring_failure.h"
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/session/management_domain_scope.h"
#include "core/tenant/scope_bound_context.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PortalController;
class SessionRegistry;

// The scope-bound loading that the menu, capability and permission coordinators share. It follows
// the portal controller and the session registry: clears the context while no management scope is
// active, reloads when the scope changes, lets callers share the one pending load, drops every result
// whose request number or scope is no longer current, and never retries a failure on its own.
class ScopeBoundLoaderBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScopeBoundLoaderBase)

public:
    ~ScopeBoundLoaderBase() override;

    // Starts following the portal, the registry and its identity notifier; a second call does nothing.
    void start();
    // Stops following them and clears the context; a second call does nothing.
    void dispose();
    bool isStarted() const { return m_started; }

protected:
    ScopeBoundLoaderBase(ScopeBoundContextBase *context, PortalController *portal, SessionRegistry *registry,
                         QObject *parent);

    // The management scope while the portal and the registry are restored and the portal is management.
    std::optional<ManagementDomainScope> activeScope() const;
    bool isCurrent(const ManagementDomainScope &scope, qint64 requestNumber) const;
    // Makes every running load stale.
    void invalidateRequest();
    qint64 nextRequestNumber() { return ++m_requestNumber; }

    const std::optional<ManagementDomainScope> &loadedScope() const { return m_loadedScope; }
    const std::optional<ManagementDomainScope> &loadingScope() const { return m_loadingScope; }
    void setLoadedScope(std::optional<ManagementDomainScope> scope) { m_loadedScope = std::move(scope); }
    void setLoadingScope(std::optional<ManagementDomainScope> scope) { m_loadingScope = std::move(scope); }
    ScopeBoundContextBase *contextBase() const { return m_context.data(); }

    virtual void forgetInFlight() = 0;
    // Loads for the active scope, swallowing every failure (the context shows it).
    virtual void loadSilently() = 0;

private:
    void handleRuntimeChanged();
    void clearRuntimeState();

    QPointer<ScopeBoundContextBase> m_context;
    QPointer<PortalController> m_portal;
    QPointer<SessionRegistry> m_registry;
    QList<QMetaObject::Connection> m_connections;
    bool m_started = false;
    qint64 m_requestNumber = 0;
    std::optional<ManagementDomainScope> m_loadedScope;
    std::optional<ManagementDomainScope> m_loadingScope;
};

// The typed half. Policy gives:
//   Value, Snapshot, Cancelled (thrown by a load that is no longer current);
//   static QString inactiveMessage();
//   static Snapshot snapshotOf(const Value &, const ManagementDomainScope &);
//   static Value heldValue(const std::optional<Snapshot> &);
template <typename Policy>
class ScopeBoundLoader : public ScopeBoundLoaderBase
{
public:
    using Value = typename Policy::Value;
    using Snapshot = typename Policy::Snapshot;
    using Context = ScopeBoundContext<Snapshot>;
    using Fetch = std::function<QCoro::Task<Value>(ManagementDomainScope scope)>;

    // The value of the active scope: held data at once, the running load's result, or a new load.
    // Without an active scope, or before start(), a failed task with the policy's StateError.
    QCoro::Task<Value> ensureLoaded(bool force = false) { return awaitResult(pendingResult(force)); }
    // Always a new request while a scope is active; a running load becomes stale.
    QCoro::Task<Value> refresh() { return ensureLoaded(true); }

protected:
    ScopeBoundLoader(Context *context, PortalController *portal, SessionRegistry *registry, Fetch fetch,
                     QObject *parent)
        : ScopeBoundLoaderBase(context, portal, registry, parent)
        , m_context(context)
        , m_fetch(std::move(fetch))
    {}

    void forgetInFlight() override { m_inFlight.reset(); }
    void loadSilently() override { ignoringFailure(ensureLoaded()); }

private:
    SharedResult<Value> pendingResult(bool force);
    SharedResult<Value> startLoad(const ManagementDomainScope &scope);

    static QCoro::Task<Value> awaitResult(SharedResult<Value> result) { co_return co_await result; }
    static QCoro::Task<void> load(QPointer<ScopeBoundLoader> self, qint64 requestNumber,
                                  ManagementDomainScope scope, Fetch fetch, SharedResult<Value> result);

    QPointer<Context> m_context;
    Fetch m_fetch;
    std::optional<SharedResult<Value>> m_inFlight;
};

template <typename Policy>
SharedResult<typename ScopeBoundLoader<Policy>::Value> ScopeBoundLoader<Policy>::pendingResult(bool force)
{
    SharedResult<Value> immediate;
    const std::optional<ManagementDomainScope> active = activeScope();
    if (!isStarted() || !active) {
        immediate.setException(std::make_exception_ptr(StateError(Policy::inactiveMessage())));
        return immediate;
    }
    if (!force && loadedScope() == active && m_context && m_context->status() == ScopeLoadStatus::ready) {
        immediate.setValue(Policy::heldValue(m_context->snapshot()));
        return immediate;
    }
    if (!force && loadingScope() == active && m_inFlight) {
        return *m_inFlight;
    }
    return startLoad(*active);
}

template <typename Policy>
SharedResult<typename ScopeBoundLoader<Policy>::Value>
ScopeBoundLoader<Policy>::startLoad(const ManagementDomainScope &scope)
{
    const qint64 requestNumber = nextRequestNumber();
    setLoadingScope(scope);
    setLoadedScope(std::nullopt);
    if (m_context) {
        m_context->beginLoading(scope, scope.tenantId());
    }
    SharedResult<Value> result;
    load(QPointer<ScopeBoundLoader>(this), requestNumber, scope, m_fetch, result);
    // A listener of the context may have started another load meanwhile.
    if (isCurrent(scope, requestNumber)) {
        m_inFlight = result;
    }
    return result;
}

template <typename Policy>
QCoro::Task<void> ScopeBoundLoader<Policy>::load(QPointer<ScopeBoundLoader> self, qint64 requestNumber,
                                                 ManagementDomainScope scope, Fetch fetch,
                                                 SharedResult<Value> result)
{
    std::exception_ptr failure;
    try {
        if (!self || !self->isCurrent(scope, requestNumber)) {
            throw typename Policy::Cancelled();
        }
        Value value = co_await fetch(scope);
        if (!self || !self->isCurrent(scope, requestNumber)) {
            throw typename Policy::Cancelled();
        }
        self->setLoadedScope(scope);
        if (self->m_context) {
            self->m_context->setReady(Policy::snapshotOf(value, scope));
        }
        result.setValue(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (self && self->isCurrent(scope, requestNumber) && self->m_context) {
        self->m_context->setFailed(failure, scope, scope.tenantId());
    }
    result.setException(failure);
}
