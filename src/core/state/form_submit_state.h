#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

enum class FormSubmitPhase
{
    validating,
    uploading,
    saving
};

// "FormSubmitPhase." followed by the name.
QString formSubmitPhaseText(FormSubmitPhase phase);

struct FormSubmitIdle
{
};
struct FormSubmitRunning
{
    FormSubmitPhase phase = FormSubmitPhase::saving;
};
struct FormSubmitSucceeded
{
};
struct FormSubmitFailed
{
    AppError error;
};

using FormSubmitState =
    std::variant<FormSubmitIdle, FormSubmitRunning, FormSubmitSucceeded, FormSubmitFailed>;

// What a form page reads of its controller's submit.
class FormSubmitStateContract
{
public:
    virtual ~FormSubmitStateContract() = default;
    virtual const FormSubmitState &formSubmitState() const = 0;
    virtual bool isFormSubmitting() const = 0;
};

// The moves a form controller makes with its submit state.
class BusinessFormStateContract
{
public:
    virtual ~BusinessFormStateContract() = default;
    virtual void beginFormSubmit(FormSubmitPhase phase = FormSubmitPhase::saving) = 0;
    virtual void completeFormSubmit() = 0;
    virtual void failFormSubmit(std::exception_ptr failure) = 0;
    virtual void beginEditLoad() = 0;
    virtual void completeEditLoad() = 0;
    virtual void failEditLoad(std::exception_ptr failure) = 0;
};

// The message a form keeps a failed save under, in place of AppError's user message.
using FormFailureText = std::function<QString(std::exception_ptr failure)>;

// Shared by the form controllers: the running state is the only guard against a double submit, so a
// controller calls tryBeginFormSubmit before its first suspension point.
class BusinessFormStateMixin : public FormSubmitStateContract, public BusinessFormStateContract
{
public:
    const FormSubmitState &formSubmitState() const override { return m_formSubmitState; }
    bool isFormSubmitting() const override;

    void beginFormSubmit(FormSubmitPhase phase = FormSubmitPhase::saving) override;
    void completeFormSubmit() override;
    void failFormSubmit(std::exception_ptr failure) override;
    void beginEditLoad() override;
    void completeEditLoad() override;
    void failEditLoad(std::exception_ptr failure) override;

    // Back to idle, the failure of a last submit forgotten.
    void resetFormSubmit();
    // Failed with the failure kept but shown with the form's own text.
    void failFormSubmit(std::exception_ptr failure, const QString &message);
    // The message of a failed submit; none in any other state.
    std::optional<QString> formSubmitError() const;

    // Enters Running(phase) unless a submit is already running; false means refuse the submit.
    bool tryBeginFormSubmit(FormSubmitPhase phase = FormSubmitPhase::saving);

    // The edit load of a form controller, the block every controller wrote again: the load's start is
    // told, then `load` runs; its end is told as well, its failure kept as the edit load's while the
    // controller lives, and thrown. The controller is a QObject the pointer guards across the wait.
    // Name the callable before the co_await (GCC 12 destroys a lambda temporary inside one twice).
    template <typename Controller, typename Result>
    static QCoro::Task<Result> runEditLoad(QPointer<Controller> controller,
                                           std::function<QCoro::Task<Result>()> load);
    // A save: Running(phase) while `save` runs (a submit the caller began already, to refuse a second
    // press at once, keeps its phase), then Succeeded, or Failed with the failure, which is thrown; the
    // failure is kept under `failureText` when one is given. Nothing is told once the controller is gone.
    template <typename Controller, typename Result>
    static QCoro::Task<Result>
    runSave(QPointer<Controller> controller, std::function<QCoro::Task<Result>()> save,
            FormSubmitPhase phase = FormSubmitPhase::saving, FormFailureText failureText = {});
    // A save answered as true once done, false once failed (the submit state holds the failure).
    static QCoro::Task<bool> answered(QCoro::Task<void> save);

protected:
    // The controller's own notification; it must do nothing once the controller is disposed.
    virtual void notifyFormStateListeners() = 0;

private:
    // What runEditLoad and runSave share: the start told, the work awaited, its end told unless the
    // controller is gone.
    template <typename Controller, typename Result>
    static QCoro::Task<Result> runTold(QPointer<Controller> controller,
                                       std::function<QCoro::Task<Result>()> work, bool save,
                                       FormSubmitPhase phase, FormFailureText failureText);

    FormSubmitState m_formSubmitState = FormSubmitIdle{};
};

template <typename Controller, typename Result>
QCoro::Task<Result> BusinessFormStateMixin::runTold(QPointer<Controller> controller,
                                                    std::function<QCoro::Task<Result>()> work, bool save,
                                                    FormSubmitPhase phase, FormFailureText failureText)
{
    if (controller) {
        if (save) {
            if (!controller->isFormSubmitting()) {
                controller->beginFormSubmit(phase);
            }
        } else {
            controller->beginEditLoad();
        }
    }
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await work();
        } else {
            result.emplace(co_await work());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (controller) {
            if (save && failureText) {
                controller->failFormSubmit(failure, failureText(failure));
            } else if (save) {
                controller->failFormSubmit(failure);
            } else {
                controller->failEditLoad(failure);
            }
        }
        std::rethrow_exception(failure);
    }
    if (controller) {
        if (save) {
            controller->completeFormSubmit();
        } else {
            controller->completeEditLoad();
        }
    }
    if constexpr (!std::is_void_v<Result>) {
        Result done = std::move(*result);
        co_return done;
    }
}

template <typename Controller, typename Result>
QCoro::Task<Result> BusinessFormStateMixin::runEditLoad(QPointer<Controller> controller,
                                                        std::function<QCoro::Task<Result>()> load)
{
    return runTold(std::move(controller), std::move(load), false, FormSubmitPhase::saving, {});
}

template <typename Controller, typename Result>
QCoro::Task<Result> BusinessFormStateMixin::runSave(QPointer<Controller> controller,
                                                    std::function<QCoro::Task<Result>()> save,
                                                    FormSubmitPhase phase, FormFailureText failureText)
{
    return runTold(std::move(controller), std::move(save), true, phase, std::move(failureText));
}
