#include "shell/forms/desktop_business_form_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

struct FormDialogState
{
    DesktopBusinessFormDialogSpec spec;
    QPointer<DesktopModalRoute> route;
    QPointer<QWidget> host;
    bool dirty = false;
    bool confirming = false;
    // The form's success notice when it saved, told once the dialog has closed.
    std::optional<QString> saidOnSave;
    // The form's last save went out and its answer never came.
    bool maybeSaved = false;

    bool submitting() const { return spec.isSubmitting && spec.isSubmitting(); }
};

QWidget *buildDiscardQuestion(const QString &title, bool maybeSaved, DesktopModalRoute *route)
{
    auto *dialog = new DesktopModalDialog(title, DesktopModalPresentation::Confirmation);
    dialog->setObjectName(QStringLiteral("desktop-form-discard-dialog"));
    dialog->setMessage(maybeSaved ? DesktopBusinessFormDialogTexts::maybeSavedMessage
                                  : DesktopBusinessFormDialogTexts::discardMessage);
    dialog->setConfirmLabel(maybeSaved ? DesktopBusinessFormDialogTexts::maybeSavedConfirm
                                       : DesktopBusinessFormDialogTexts::discardConfirm);
    dialog->setTone(DesktopModalActionTone::Danger);
    dialog->setDialogWidth(480);
    dialog->answerRouteWithBool(route);
    return dialog;
}

QCoro::Task<void> requestFormDialogClose(std::shared_ptr<FormDialogState> state)
{
    if (state->submitting() || state->confirming || !state->host) {
        co_return;
    }
    const bool changed = state->spec.hasChanges ? state->spec.hasChanges() : state->dirty;
    if (changed) {
        state->confirming = true;
        const QString title = state->spec.discardTitle;
        const bool maybeSaved = state->maybeSaved;
        // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
        const DesktopModalStack::Builder builder = [title, maybeSaved](DesktopModalRoute *route) {
            return buildDiscardQuestion(title, maybeSaved, route);
        };
        QCoro::Task<std::optional<bool>> question = showDesktopModalDialog<bool>(state->host, builder);
        const std::optional<bool> answer = co_await question;
        state->confirming = false;
        if (!answer.value_or(false) || !state->host) {
            co_return;
        }
    }
    if (state->host && !state->submitting() && state->route) {
        state->route->closeWith(false);
    }
}

QWidget *buildFormDialogHost(const std::shared_ptr<FormDialogState> &state, DesktopModalRoute *route)
{
    state->route = route;
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("desktop-form-dialog-host"));
    state->host = host;
    std::weak_ptr<FormDialogState> weak = state;
    auto *scope = new DesktopWorkspaceEditScope(
        host,
        [weak] {
            if (auto locked = weak.lock()) {
                locked->dirty = true;
            }
        },
        [weak] {
            if (auto locked = weak.lock()) {
                locked->dirty = false;
            }
        },
        [](bool) {});
    QObject::connect(scope, &DesktopWorkspaceEditScope::maybeSavedChanged, host, [weak](bool maybeSaved) {
        if (auto locked = weak.lock()) {
            locked->maybeSaved = maybeSaved;
        }
    });
    auto onCancel = [weak] {
        if (auto locked = weak.lock()) {
            // The request waits for the discard question; it reports through the state it holds.
            ignoringFailure(requestFormDialogClose(locked));
        }
    };
    auto onSubmitted = [weak] {
        if (auto locked = weak.lock(); locked && locked->route) {
            locked->saidOnSave = DesktopFormFrame::successNoticeIn(locked->host);
            locked->route->closeWith(true);
        }
    };
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *page = state->spec.buildPage(host, onCancel, onSubmitted);
    if (page) {
        layout->addWidget(page);
    }
    return host;
}

} // namespace

QCoro::Task<bool> showDesktopBusinessFormDialog(QWidget *context, DesktopBusinessFormDialogSpec spec)
{
    auto state = std::make_shared<FormDialogState>();
    state->spec = std::move(spec);
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [state](DesktopModalRoute *route) {
        return buildFormDialogHost(state, route);
    };
    QCoro::Task<std::optional<bool>> dialog = showDesktopModalDialog<bool>(context, builder);
    QPointer<QWidget> over(context);
    const std::optional<bool> saved = co_await dialog;
    if (saved.value_or(false) && over) {
        const QString toast =
            state->spec.savedToast ? state->spec.savedToast() : state->saidOnSave.value_or(QString());
        if (!toast.isEmpty()) {
            DesktopToast::showSuccess(over, toast);
        }
    }
    // A form closed after a save whose answer never came may have stored its record: the caller's
    // list reloads as after a save, so that the record shows if it is there.
    co_return saved.value_or(false) || state->maybeSaved;
}
