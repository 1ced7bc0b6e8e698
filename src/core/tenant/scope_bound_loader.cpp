/*
 * Keeps one context's data in step with the active management scope. start() ties one handler to
 * the three change signals, and each signal makes the handler compute the scope afresh, then
 * clear, keep or reload. Loads carry a request number, so raising m_requestNumber is enough to
 * keep a late result out of the context. dispose() reverses start(), after which start() may be
 * called again.
 */
#include "core/tenant/scope_bound_loader.h"

#include "core/session/portal_controller.h"
#include "core/session/session_registry.h"

ScopeBoundLoaderBase::ScopeBoundLoaderBase(ScopeBoundContextBase *context, PortalController *portal,
                                           SessionRegistry *registry, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_portal(portal)
    , m_registry(registry)
{}

ScopeBoundLoaderBase::~ScopeBoundLoaderBase() = default;

void ScopeBoundLoaderBase::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    const auto listener = [this] { handleRuntimeChanged(); };
    if (m_portal) {
        m_connections.append(connect(m_portal, &ChangeNotifier::changed, this, listener));
    }
    if (m_registry) {
        m_connections.append(connect(m_registry, &ChangeNotifier::changed, this, listener));
        m_connections.append(
            connect(m_registry->identityNotifier(), &ChangeNotifier::changed, this, listener));
    }
    // A scope may already be active before the first signal, so the state is evaluated once here;
    // otherwise loading would wait for the next change.
    handleRuntimeChanged();
}

void ScopeBoundLoaderBase::dispose()
{
    if (!m_started) {
        return;
    }
    // Cleared before the context is reset, so isCurrent() already fails for running loads and a
    // listener of the reset cannot begin a new one through ensureLoaded().
    m_started = false;
    invalidateRequest();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    if (m_context) {
        m_context->reset();
    }
}

std::optional<ManagementDomainScope> ScopeBoundLoaderBase::activeScope() const
{
    if (!m_portal || !m_registry || !m_portal->isRestored() ||
        m_portal->activePortal() != AppPortal::management || !m_registry->isRestored()) {
        return std::nullopt;
    }
    return m_registry->managementDomainScope();
}

bool ScopeBoundLoaderBase::isCurrent(const ManagementDomainScope &scope, qint64 requestNumber) const
{
    // The number rules out an older load for the same scope; the scope comparison rules out a
    // change whose signal has not been handled yet.
    return m_started && requestNumber == m_requestNumber && activeScope() == scope;
}

void ScopeBoundLoaderBase::invalidateRequest()
{
    ++m_requestNumber;
    m_loadedScope.reset();
    m_loadingScope.reset();
    // Without this a later caller could join the result of a load that is already stale.
    forgetInFlight();
}

void ScopeBoundLoaderBase::handleRuntimeChanged()
{
    const std::optional<ManagementDomainScope> active = activeScope();
    if (!active) {
        clearRuntimeState();
        return;
    }
    const ScopeLoadStatus status = m_context ? m_context->status() : ScopeLoadStatus::uninitialized;
    if (m_loadedScope == active && status == ScopeLoadStatus::ready) {
        return;
    }
    // A load for this scope runs, or it failed and waits for an explicit refresh.
    if (m_loadingScope == active &&
        (status == ScopeLoadStatus::loading || status == ScopeLoadStatus::failed)) {
        return;
    }
    // Reached when the scope differs, or when the context no longer matches the recorded scopes.
    // The old request is made stale before the reset, so nothing it delivers can land in the
    // emptied context.
    invalidateRequest();
    if (m_context) {
        m_context->reset();
    }
    loadSilently();
}

void ScopeBoundLoaderBase::clearRuntimeState()
{
    // Repeated signals without a scope stop here, so an already empty context is not reset again.
    const bool hasState = m_loadedScope || m_loadingScope ||
                          (m_context && m_context->status() != ScopeLoadStatus::uninitialized);
    if (!hasState) {
        return;
    }
    invalidateRequest();
    if (m_context) {
        m_context->reset();
    }
}
