#include "kit/list/desktop_list_question.h"

#include "core/errors.h"
#include "core/state/write_outcome.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_resend_question.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

namespace {

// The failure a question shows, shown again when a resend it asks about is declined.
constexpr const char *lastFailureName = "desktopListQuestionFailure";

} // namespace

// The question owns its change's run: once the change ends, whatever it did, the dialog is no longer
// busy: a change that went through closes it, a refusal or a throw shows its text and leaves it usable.
QCoro::Task<void> DesktopListQuestion::runChange(QPointer<DesktopModalRoute> route,
                                                 QPointer<DesktopModalDialog> dialog,
                                                 std::function<QCoro::Task<std::optional<QString>>()> run,
                                                 std::function<void(const QString &failure)> showFailure)
{
    // A change whose last run got no answer may be done already: running it again is asked first.
    if (WriteOutcome::isUnknown(route)) {
        QCoro::Task<bool> asking = confirmDesktopResend(dialog.data(), true, WriteOutcome::actOf(route));
        const bool again = co_await std::move(asking);
        if (!again) {
            if (dialog) {
                dialog->setBusy(false);
                showFailure(dialog->property(lastFailureName).toString());
            }
            co_return;
        }
        WriteOutcome::forget(route);
    }
    std::optional<QString> failure;
    try {
        QCoro::Task<std::optional<QString>> change = run();
        failure = co_await std::move(change);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (failure) {
        if (dialog) {
            dialog->setBusy(false);
            dialog->setProperty(lastFailureName, *failure);
            showFailure(*failure);
        }
    } else if (route && route->isOpen()) {
        route->close();
    } else if (dialog) {
        dialog->setBusy(false);
    }
}

DesktopListQuestion DesktopListQuestion::ofDelete(QString objectName, QString title, QString question,
                                                  QString noRight, std::function<bool()> mayDelete,
                                                  std::function<QCoro::Task<std::optional<QString>>()> remove,
                                                  bool asksAgainOnRetry)
{
    return DesktopListQuestion{std::move(objectName), std::move(title),       std::move(question),
                               std::move(noRight),    std::move(mayDelete),   std::move(remove),
                               asksAgainOnRetry,      QStringLiteral("删除"), DesktopModalActionTone::Danger};
}

DesktopModalDialog *DesktopListQuestion::build(DesktopModalRoute *route) const
{
    DesktopModalDialog *dialog = DesktopListQuestion::dialog(title, DesktopModalPresentation::Confirmation,
                                                             objectName, route, confirmLabel, tone);
    dialog->setMessage(question);
    QPointer<DesktopModalDialog> guarded(dialog);
    QPointer<DesktopModalRoute> guardedRoute(route);
    dialog->setOnConfirm([guarded, guardedRoute, asked = *this] {
        if (!guarded || guarded->isBusy()) {
            return;
        }
        if (!asked.mayConfirm()) {
            guarded->setMessage(asked.noRight);
            return;
        }
        guarded->setBusy(true);
        if (asked.asksAgainOnRetry) {
            guarded->setMessage(asked.question);
        }
        runChange(guardedRoute, guarded, asked.run, [guarded](const QString &failure) {
            if (guarded) {
                guarded->setMessage(failure);
            }
        });
    });
    return dialog;
}

DesktopModalDialog *DesktopListQuestion::dialog(const QString &title, DesktopModalPresentation presentation,
                                                const QString &objectName, DesktopModalRoute *route,
                                                const QString &confirmLabel, DesktopModalActionTone tone)
{
    auto *dialog = new DesktopModalDialog(title, presentation);
    dialog->setObjectName(objectName);
    dialog->setTone(tone);
    dialog->setConfirmLabel(confirmLabel);
    dialog->setDialogWidth(480);
    QPointer<DesktopModalRoute> guardedRoute(route);
    QPointer<DesktopModalDialog> guardedDialog(dialog);
    dialog->setOnCancel([guardedRoute, guardedDialog] {
        if (guardedRoute && guardedDialog && !guardedDialog->isBusy()) {
            guardedRoute->close();
        }
    });
    return dialog;
}
