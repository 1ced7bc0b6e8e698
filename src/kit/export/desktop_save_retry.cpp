/*
 * Asks over a page whether a failed save should be tried again and turns the dialog's close into a
 * bool. The callback gets the route while the dialog is being built and null after the await, so
 * its holder can drop the pointer.
 */
#include "kit/export/desktop_save_retry.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"

#include <QtCore/QPointer>

QCoro::Task<bool> askDesktopSaveRetry(QWidget *over, QString failureText, QString objectName,
                                      std::function<void(DesktopModalRoute *route)> opened)
{
    // Guarded because the page can be destroyed while the question is open.
    QPointer<QWidget> page(over);
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [failureText, objectName,
                                                opened](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(DesktopSaveRetry::title, DesktopModalPresentation::Confirmation);
        dialog->setObjectName(objectName);
        dialog->setMessage(failureText);
        dialog->setConfirmLabel(DesktopSaveRetry::retry);
        dialog->setTone(DesktopModalActionTone::Primary);
        dialog->answerRouteWithBool(route);
        if (opened) {
            opened(route);
        }
        return dialog;
    };
    QCoro::Task<std::optional<bool>> asked = showDesktopModalDialog<bool>(page, builder);
    const std::optional<bool> answer = co_await std::move(asked);
    // The callback is skipped once the page is gone.
    if (page && opened) {
        opened(nullptr);
    }
    // A close without an answer carries no value and counts as no.
    co_return answer.value_or(false);
}
