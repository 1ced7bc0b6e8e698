#include "kit/dialogs/desktop_resend_question.h"

#include "core/state/write_outcome.h"
#include "kit/dialogs/desktop_confirmation.h"

#include <QtWidgets/QWidget>

QCoro::Task<bool> confirmDesktopResend(QPointer<QWidget> context, bool unknown)
{
    if (!unknown) {
        co_return bool(context);
    }
    if (!context) {
        co_return false;
    }
    DesktopConfirmation question;
    question.name = QStringLiteral("desktop-resend-question");
    question.title = WriteOutcome::resendTitle;
    question.message = WriteOutcome::resendMessage;
    question.confirmLabel = WriteOutcome::resendConfirm;
    question.tone = DesktopModalActionTone::Danger;
    QCoro::Task<bool> asking = askDesktopConfirmation(context, std::move(question));
    const bool again = co_await std::move(asking);
    co_return again &&context;
}
