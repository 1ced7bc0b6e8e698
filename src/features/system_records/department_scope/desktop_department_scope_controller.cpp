/*
 * Runs one editing session at a time: a config is loaded into a draft, edited through mutations,
 * previewed, confirmed, saved or activated, then read back. The coroutines are static and hold a
 * QPointer, so after a suspension they can tell that the controller is gone. A load or submit
 * remembers the generation it belongs to, and a result with an old number is dropped without
 * touching the state. Reload and submit exclude each other through the loading and submitting
 * flags.
 */
#include "features/system_records/department_scope/desktop_department_scope_controller.h"

#include "core/errors.h"

using Controller = DesktopDepartmentScopeController;

DesktopDepartmentScopeController::DesktopDepartmentScopeController(
    std::shared_ptr<const DesktopDepartmentScopeRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

bool DesktopDepartmentScopeController::dirty() const
{
    // The baseline is the fingerprint taken in accept(), so an edit that is undone by hand reads
    // as clean again. Without a draft the answer is false.
    return m_draft && m_draft->fingerprint() != m_baseline.value_or(QString());
}

bool DesktopDepartmentScopeController::editable() const
{
    return m_opened && !m_loading && !m_submitting && !m_reloadOnly && m_draft.has_value();
}

bool DesktopDepartmentScopeController::current(int stamp) const
{
    return !m_disposed && m_opened && m_generation == stamp;
}

void DesktopDepartmentScopeController::notify()
{
    if (!m_disposed) {
        notifyListeners();
    }
}

void DesktopDepartmentScopeController::accept(DepartmentScopeConfig config)
{
    // The tenant must be copied before the next line moves the config into the draft.
    m_tenantId = config.tenantId;
    m_draft.emplace(std::move(config));
    m_baseline = m_draft->fingerprint();
    m_reloadOnly = false;
}

QCoro::Task<void> DesktopDepartmentScopeController::probe()
{
    return probeOn(QPointer<Controller>(this));
}

QCoro::Task<void> DesktopDepartmentScopeController::probeOn(QPointer<Controller> self)
{
    if (!self || self->m_disposed || self->m_submitting) {
        co_return;
    }
    const quint64 stamp = self->m_probe.start();
    self->notify();
    // The coroutine's own shared pointer keeps the repository alive through the wait, even when
    // the controller is destroyed meanwhile.
    const std::shared_ptr<const DesktopDepartmentScopeRepository> repository = self->m_repository;
    QCoro::Task<bool> asking = self->m_probe.await(
        self.data(), stamp, [repository] { return repository->eligible(); },
        [self] { return !self->m_disposed; });
    // A failed probe only keeps the entry hidden.
    if (co_await std::move(asking)) {
        self->notify();
    }
}

QCoro::Task<void> DesktopDepartmentScopeController::open()
{
    return openOn(QPointer<Controller>(this));
}

QCoro::Task<void> DesktopDepartmentScopeController::openOn(QPointer<Controller> self)
{
    if (!self || self->m_disposed || self->m_submitting) {
        co_return;
    }
    // Closing first drops the previous session's draft and makes a load still running stale. The
    // opened flag has to be set before reloadOn(), which returns at once without it.
    self->close();
    self->m_opened = true;
    QCoro::Task<void> loading = reloadOn(self);
    co_await std::move(loading);
}

void DesktopDepartmentScopeController::close()
{
    // Coroutines that find themselves stale return without resetting their flags, so loading and
    // submitting are cleared here. Listeners are not told; suspend() notifies after the call.
    ++m_generation;
    m_opened = false;
    m_draft.reset();
    m_tenantId.reset();
    m_baseline.reset();
    m_reloadOnly = false;
    m_submitting = false;
    m_loading = false;
    m_notice.reset();
    m_error.reset();
}

QCoro::Task<void> DesktopDepartmentScopeController::reload()
{
    return reloadOn(QPointer<Controller>(this));
}

QCoro::Task<void> DesktopDepartmentScopeController::reloadOn(QPointer<Controller> self)
{
    if (!self || self->m_disposed || !self->m_opened || self->m_submitting || self->m_loading) {
        co_return;
    }
    const int stamp = ++self->m_generation;
    self->m_loading = true;
    self->m_error.reset();
    self->notify();
    const std::shared_ptr<const DesktopDepartmentScopeRepository> repository = self->m_repository;
    std::optional<DepartmentScopeConfig> config;
    std::exception_ptr failure;
    try {
        // The tenant is empty on the first load of a session and is filled by accept(); later
        // reloads ask for that same tenant.
        QCoro::Task<DepartmentScopeConfig> loading = repository->load(self->m_tenantId);
        config = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale load must leave the loading flag alone, as it may already belong to a newer session.
    if (!self || !self->current(stamp)) {
        co_return;
    }
    if (config) {
        self->accept(std::move(*config));
    } else {
        // A failed load keeps the draft and the reload-only state as they were, since only
        // accept() replaces them.
        self->m_error = failureListText(failure);
    }
    self->m_loading = false;
    self->notify();
}

void DesktopDepartmentScopeController::change(const Mutation &mutation)
{
    if (!editable()) {
        return;
    }
    // The check throws before the mutation runs, so a refusal leaves the draft, the notice and the
    // error untouched.
    m_repository->check();
    mutation(*m_draft);
    m_notice.reset();
    m_error.reset();
    notify();
}

QCoro::Task<void> DesktopDepartmentScopeController::submit(Confirm confirm, bool activating)
{
    return submitOn(QPointer<Controller>(this), std::move(confirm), activating);
}

QCoro::Task<void> DesktopDepartmentScopeController::submitOn(QPointer<Controller> self, Confirm confirm,
                                                             bool activating)
{
    if (!self || !self->editable()) {
        co_return;
    }
    // Submitting does not raise the generation. Open and reload refuse to run meanwhile, which
    // leaves close() as the way to make this submit stale.
    const int stamp = self->m_generation;
    const std::shared_ptr<const DesktopDepartmentScopeRepository> repository = self->m_repository;
    const DepartmentScopeConfig loaded = self->m_draft->config();
    const QString tenant = self->m_tenantId.value_or(QString());
    const DesktopDepartmentScopeApi::IsCurrent isCurrent = [self, stamp] {
        return self && self->current(stamp);
    };
    bool committed = false;
    std::exception_ptr failure;
    try {
        repository->check();
        self->m_draft->validate();
        if (activating && loaded.state != DepartmentScopeConfig::preparing) {
            throw StateError(activationNeedsPreparing);
        }
        if (activating && self->dirty()) {
            throw StateError(activationNeedsSave);
        }
        // Through the text, so that later edits of the draft cannot reach what is sent.
        const Json body = JsonText::parse(self->m_draft->toJson().dump());
        self->m_submitting = true;
        self->m_notice.reset();
        self->m_error.reset();
        self->notify();

        QCoro::Task<DepartmentScopePreview> previewing = repository->preview(tenant, body, isCurrent);
        const DepartmentScopePreview preview = co_await std::move(previewing);
        if (!isCurrent()) {
            co_return;
        }
        // A draft loaded at revision 7 whose preview reports 8 stops here: someone else's change
        // would be overwritten. The draft stays for comparison.
        if (preview.revision != loaded.revision) {
            throw StateError(revisionChanged);
        }
        QCoro::Task<bool> asking = confirm(preview, activating);
        const bool confirmed = co_await std::move(asking);
        if (!isCurrent()) {
            co_return;
        }
        if (!confirmed) {
            self->m_submitting = false;
            self->notify();
            co_return;
        }
        // The user may have taken long over the question, so the permission is asked again right
        // before the write.
        repository->check();
        if (activating) {
            QCoro::Task<void> activation = repository->activate(tenant, loaded.revision, isCurrent);
            co_await std::move(activation);
        } else {
            Json saved = body;
            if (loaded.active()) {
                saved["confirmScopeChange"] = true;
            }
            QCoro::Task<void> saving = repository->save(tenant, std::move(saved), isCurrent);
            co_await std::move(saving);
        }
        if (!isCurrent()) {
            co_return;
        }
        // The write is done from here on. Setting reload-only before the read means that a failed
        // read leaves editable() false, so the same change cannot be submitted twice; accept()
        // lifts it after a successful read.
        committed = true;
        self->m_reloadOnly = true;
        QCoro::Task<DepartmentScopeConfig> reading = repository->load(tenant);
        DepartmentScopeConfig config = co_await std::move(reading);
        if (!isCurrent()) {
            co_return;
        }
        self->accept(std::move(config));
        self->m_notice = activating ? activatedNotice : savedNotice;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->current(stamp)) {
        co_return;
    }
    if (failure) {
        self->m_error = committed ? readBackFailed + failureListText(failure) : failureListText(failure);
    }
    self->m_submitting = false;
    self->notify();
}

void DesktopDepartmentScopeController::suspend()
{
    m_probe.clear();
    close();
    notify();
}

void DesktopDepartmentScopeController::dispose()
{
    m_disposed = true;
    close();
    ChangeNotifier::dispose();
}

void releaseDesktopDepartmentScope(DesktopDepartmentScopeController *scope, QObject *page)
{
    if (scope) {
        // Disconnecting comes first so that the page, possibly half torn down, hears nothing from
        // the disposal.
        QObject::disconnect(scope, nullptr, page, nullptr);
        scope->dispose();
    }
}
