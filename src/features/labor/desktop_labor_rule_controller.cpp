/*
 * Drives the rule editor through guarded entry points and two static coroutines that do the
 * waiting. Each coroutine takes a request number, notifies, awaits the repository, and then checks
 * that the controller still exists and the number still counts before it applies the result. A
 * successful publish runs a load itself, so the form ends up with the rule as the service reports
 * it.
 */
#include "features/labor/desktop_labor_rule_controller.h"

#include "core/errors.h"

#include <exception>

DesktopLaborRuleController::DesktopLaborRuleController(Check canPublish, Check canRead,
                                                       std::shared_ptr<DesktopLaborRuleRepository> repository,
                                                       QObject *parent)
    : ChangeNotifier(parent)
    , m_canPublish(std::move(canPublish))
    , m_canRead(std::move(canRead))
    , m_repository(std::move(repository))
{}

DesktopLaborRuleController::~DesktopLaborRuleController() = default;

bool DesktopLaborRuleController::canRead() const
{
    return m_canRead && m_canRead();
}

bool DesktopLaborRuleController::canPublish() const
{
    return m_canPublish && m_canPublish();
}

bool DesktopLaborRuleController::isEditable() const
{
    return !isDisposed() && canRead() && canPublish() && m_rule && !m_loading && !m_publishing &&
           !m_refreshPending;
}

bool DesktopLaborRuleController::isDirty() const
{
    return m_rule && m_draft.fingerprint() != m_rule->draft.fingerprint();
}

bool DesktopLaborRuleController::isCurrent(quint64 request) const
{
    return !isDisposed() && request == m_request;
}

QCoro::Task<void> DesktopLaborRuleController::load()
{
    if (isDisposed() || !canRead() || m_publishing || m_loading) {
        co_return;
    }
    // The guards stay out of runLoad because a publish calls it while m_publishing is set, which
    // load would refuse.
    co_await runLoad(this);
}

// The coroutine can outlive the controller, so it is static and reaches the object through a
// QPointer that is tested after the wait.
QCoro::Task<void> DesktopLaborRuleController::runLoad(QPointer<DesktopLaborRuleController> self)
{
    const quint64 request = ++self->m_request;
    self->m_loading = true;
    self->m_message.reset();
    self->notifyListeners();
    // This copy keeps the repository alive during the wait even if the controller is destroyed.
    const std::shared_ptr<DesktopLaborRuleRepository> repository = self->m_repository;
    std::optional<DesktopLaborRule> rule;
    std::exception_ptr failure;
    try {
        QCoro::Task<DesktopLaborRule> read = repository->current();
        rule = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale load leaves m_loading alone: the flag now belongs to whoever took the newer number.
    if (!self || !self->isCurrent(request)) {
        co_return;
    }
    if (self->canRead()) {
        if (rule) {
            // The draft is copied before the rule is moved from; the other order would read a
            // moved-from value.
            self->m_draft = rule->draft;
            self->m_rule = std::move(rule);
            self->m_refreshPending = false;
            ++self->m_revision;
        } else {
            self->m_message = failureListText(failure);
        }
    }
    self->m_loading = false;
    self->notifyListeners();
}

void DesktopLaborRuleController::change(DesktopLaborRuleDraft draft)
{
    if (!isEditable()) {
        return;
    }
    m_draft = std::move(draft);
    m_message.reset();
    notifyListeners();
}

QCoro::Task<bool> DesktopLaborRuleController::publish()
{
    if (!isEditable()) {
        co_return false;
    }
    // A valid draft yields none, which also clears the previous message.
    m_message = m_draft.validate();
    if (m_message) {
        notifyListeners();
        co_return false;
    }
    co_return co_await runPublish(this);
}

QCoro::Task<bool> DesktopLaborRuleController::runPublish(QPointer<DesktopLaborRuleController> self)
{
    const quint64 request = ++self->m_request;
    const DesktopLaborRuleDraft draft = self->m_draft;
    self->m_publishing = true;
    self->notifyListeners();
    const std::shared_ptr<DesktopLaborRuleRepository> repository = self->m_repository;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> write = repository->publish(draft);
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    // This must be decided before the reload, since runLoad takes a number of its own and would
    // make this request look outdated.
    const bool counts = self->isCurrent(request) && self->canRead();
    bool published = false;
    if (!failure && counts) {
        // The form stays read-only until the reload brings the new version.
        self->m_refreshPending = true;
        co_await runLoad(self);
        if (!self) {
            co_return false;
        }
        // The publish counts even if the reload failed; the message and the pending refresh then
        // tell of that failure.
        published = true;
    } else if (failure && counts) {
        self->m_message = failureListText(failure);
    }
    // This runs for an outdated request too, as suspend does not reset the flag and load stays
    // refused until it is cleared.
    self->m_publishing = false;
    self->notifyListeners();
    co_return published;
}

void DesktopLaborRuleController::suspend()
{
    // The new number makes a load in flight drop its result, so it cannot refill the emptied form.
    ++m_request;
    m_rule.reset();
    m_draft = DesktopLaborRuleDraft();
    m_loading = false;
    m_message.reset();
    ++m_revision;
    notifyListeners();
}

void DesktopLaborRuleController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_request;
    ChangeNotifier::dispose();
}
