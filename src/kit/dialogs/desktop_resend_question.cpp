/*
 * Repeats of a write pass straight through when the outcome of the last send is known; otherwise
 * the user answers a danger-toned confirmation worded for the act.
 */
#include "kit/dialogs/desktop_resend_question.h"

#include "kit/dialogs/desktop_confirmation.h"

#include <QtWidgets/QWidget>

QCoro::Task<bool> confirmDesktopResend(QPointer<QWidget> context, bool unknown, WriteOutcome::Act act)
{
    if (!unknown) {
        co_return bool(context);
    }
    if (!context) {
        co_return false;
    }
    DesktopConfirmation question;
    question.name = QStringLiteral("desktop-resend-question");
    const WriteOutcome::Words &words = WriteOutcome::wordsOf(act);
    question.title = words.resendTitle;
    question.message = words.resendMessage;
    question.confirmLabel = words.resendConfirm;
    question.tone = DesktopModalActionTone::Danger;
    QCoro::Task<bool> asking = askDesktopConfirmation(context, std::move(question));
    const bool again = co_await std::move(asking);
    // The context can be destroyed while the question is open, so a yes counts only if it still
    // exists.
    co_return again &&context;
}
