/*
 * Moves a form's submit state between idle, running, succeeded and failed, and tells the
 * controller's listeners after each move. A guarded submit enters through tryBeginFormSubmit and
 * leaves through completeFormSubmit or failFormSubmit, which runTold in the header calls around
 * the awaited work. The edit-load methods only notify and leave the submit state as it was.
 */
#include "core/state/form_submit_state.h"

QString formSubmitPhaseText(FormSubmitPhase phase)
{
    switch (phase) {
    case FormSubmitPhase::validating:
        return QStringLiteral("FormSubmitPhase.validating");
    case FormSubmitPhase::uploading:
        return QStringLiteral("FormSubmitPhase.uploading");
    case FormSubmitPhase::saving:
        // Shares the return below the switch, so the function has a text to return on every path.
        break;
    }
    return QStringLiteral("FormSubmitPhase.saving");
}

bool BusinessFormStateMixin::isFormSubmitting() const
{
    return std::holds_alternative<FormSubmitRunning>(m_formSubmitState);
}

void BusinessFormStateMixin::beginFormSubmit(FormSubmitPhase phase)
{
    m_formSubmitState = FormSubmitRunning{phase};
    notifyFormStateListeners();
}

void BusinessFormStateMixin::completeFormSubmit()
{
    m_formSubmitState = FormSubmitSucceeded{};
    notifyFormStateListeners();
}

void BusinessFormStateMixin::failFormSubmit(std::exception_ptr failure)
{
    m_formSubmitState = FormSubmitFailed{AppError::from(std::move(failure))};
    notifyFormStateListeners();
}

void BusinessFormStateMixin::resetFormSubmit()
{
    m_formSubmitState = FormSubmitIdle{};
    notifyFormStateListeners();
}

void BusinessFormStateMixin::failFormSubmit(std::exception_ptr failure, const QString &message)
{
    AppError error = AppError::from(std::move(failure));
    // Only the message is replaced; the rest of what AppError::from filled in stays, and
    // formSubmitError returns this text.
    error.message = message;
    m_formSubmitState = FormSubmitFailed{std::move(error)};
    notifyFormStateListeners();
}

std::optional<QString> BusinessFormStateMixin::formSubmitError() const
{
    if (const auto *failed = std::get_if<FormSubmitFailed>(&m_formSubmitState)) {
        return failed->error.message;
    }
    return std::nullopt;
}

void BusinessFormStateMixin::beginEditLoad()
{
    notifyFormStateListeners();
}

void BusinessFormStateMixin::completeEditLoad()
{
    notifyFormStateListeners();
}

// The base stores nothing of the failure; runTold rethrows it to whoever awaits the load.
void BusinessFormStateMixin::failEditLoad(std::exception_ptr)
{
    notifyFormStateListeners();
}

bool BusinessFormStateMixin::tryBeginFormSubmit(FormSubmitPhase phase)
{
    // No suspension lies between this check and the move to running, so a second press handled
    // later on the same thread gets false and the first phase stays.
    if (isFormSubmitting()) {
        return false;
    }
    beginFormSubmit(phase);
    return true;
}

QCoro::Task<bool> BusinessFormStateMixin::answered(QCoro::Task<void> save)
{
    bool done = true;
    try {
        co_await std::move(save);
    } catch (...) {
        done = false;
    }
    co_return done;
}
