#pragma once

#include "core/errors.h"

#include <QtCore/QString>

#include <exception>
#include <optional>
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
    virtual void failEditLoad(std::exception_ptr failure) = 0;
};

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
    void failEditLoad(std::exception_ptr failure) override;

    // Failed with the failure kept but shown with the form's own text.
    void failFormSubmit(std::exception_ptr failure, const QString &message);
    // The message of a failed submit; none in any other state.
    std::optional<QString> formSubmitError() const;

    // Enters Running(phase) unless a submit is already running; false means refuse the submit.
    bool tryBeginFormSubmit(FormSubmitPhase phase = FormSubmitPhase::saving);

protected:
    // The controller's own notification; it must do nothing once the controller is disposed.
    virtual void notifyFormStateListeners() = 0;

private:
    FormSubmitState m_formSubmitState = FormSubmitIdle{};
};
