/*
 * Builds a confirmation dialog from the question's fields, shows it in the modal stack and waits
 * for the bool its buttons close the route with.
 */
#include "kit/dialogs/desktop_confirmation.h"

#include "kit/dialogs/desktop_modal_stack.h"

#include <optional>

QCoro::Task<bool> askDesktopConfirmation(QWidget *context, DesktopConfirmation question)
{
    const auto build = [question](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(question.title, DesktopModalPresentation::Confirmation);
        dialog->setObjectName(question.name);
        // Content wins over the message, which is then not shown at all.
        if (question.content) {
            dialog->setContent(question.content());
        } else {
            dialog->setMessage(question.message);
        }
        dialog->setConfirmLabel(question.confirmLabel);
        dialog->setTone(question.tone);
        dialog->setDialogWidth(question.width);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    const std::optional<bool> answer = co_await showDesktopModalDialog<bool>(context, build);
    // The answer is empty when the route closed without a bool.
    co_return answer.value_or(false);
}
