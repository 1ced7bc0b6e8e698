#include "kit/list/desktop_list_question.h"

#include "kit/dialogs/desktop_modal_stack.h"

#include <QtCore/QPointer>

namespace {

QCoro::Task<void> runChangeOfQuestion(QPointer<DesktopModalDialog> dialog,
                                      std::function<QCoro::Task<std::optional<QString>>()> run)
{
    QCoro::Task<std::optional<QString>> change = run();
    const std::optional<QString> failure = co_await std::move(change);
    if (failure && dialog) {
        dialog->setBusy(false);
        dialog->setMessage(*failure);
    }
}

} // namespace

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
    dialog->setOnConfirm([guarded, asked = *this] {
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
        runChangeOfQuestion(guarded, asked.run);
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
