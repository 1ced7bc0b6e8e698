/*
 * Builds the shell around a form, either in a modal dialog or on a tab page, and runs its submit,
 * notice, busy and loading states. The constructor assembles one column of load failure, notices
 * and form, then hands it to the dialog or tab builder, which wraps it in a state stack. User
 * actions come back through callbacks into submit or the spec's cancel. Notices are kept twice, as
 * last set and as shown, so repeated calls leave the widgets alone and a hidden success text can
 * still be read.
 */
#include "kit/forms/desktop_form_frame.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_stateful_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_form_workspace.h"
#include "kit/layout/desktop_panel.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/layout/desktop_section_header.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

DesktopFormFrameNames DesktopFormFrameNames::of(const QString &stem)
{
    DesktopFormFrameNames names;
    names.dialog = stem + QStringLiteral("-dialog");
    names.header = stem + QStringLiteral("-header");
    names.actionBar = stem + QStringLiteral("-action-bar");
    names.editor = stem + QStringLiteral("-editor");
    names.notices = stem + QStringLiteral("-notices");
    names.errorNotice = stem + QStringLiteral("-error-notice");
    names.successNotice = stem + QStringLiteral("-success-notice");
    names.loadFailure = stem + QStringLiteral("-load-failure");
    names.state = stem + QStringLiteral("-state");
    return names;
}

// m_form is read from m_spec, not from the parameter, which has been moved from by then; this
// relies on m_spec being declared first. The column starts without a parent and gets one when the
// builder places it.
DesktopFormFrame::DesktopFormFrame(DesktopFormFrameSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_form(m_spec.form)
{
    m_column = new QWidget;
    m_column->setObjectName(m_spec.names.editor);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_spec.columnSpacing);
    m_loadFailure = new DesktopErrorNotice(QString(), m_column);
    m_loadFailure->setObjectName(m_spec.names.loadFailure);
    m_loadFailure->hide();
    column->addWidget(m_loadFailure);
    auto *notices = new QWidget(m_column);
    notices->setObjectName(m_spec.names.notices);
    m_notices = new QVBoxLayout(notices);
    m_notices->setContentsMargins(0, 0, 0, m_spec.noticeGap);
    m_notices->setSpacing(8);
    // The container is hidden while empty, so its gap margin takes no space in the column.
    notices->hide();
    // On a tab a refusal stands at the top of the form; in a dialog it stands under the fields, so the
    // dialog grows downwards and nothing the user was about to press moves.
    if (!m_spec.asDialog) {
        column->addWidget(notices);
    }
    if (m_form) {
        column->addWidget(m_form);
    }
    if (m_spec.asDialog) {
        // Below the form the gap has to separate the notices from what is above them, so it moves
        // from the bottom margin to the top.
        m_notices->setContentsMargins(0, m_spec.noticeGap, 0, 0);
        column->addWidget(notices);
    }
    column->addStretch(1);

    // Must exist before either builder runs, as both add their result through layout().
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_spec.asDialog) {
        buildDialog();
    } else {
        buildTab();
    }
}

// Both builders pass through here, which is what sets m_states; the show methods use it without a
// null check. An empty tabStateHeight leaves the view's own minimum height.
void DesktopFormFrame::nameState(DesktopStateStack *states)
{
    m_states = states;
    DesktopStateView *view = states->stateView();
    view->setObjectName(m_spec.names.state);
    const std::optional<int> height =
        m_spec.asDialog ? std::optional<int>(m_spec.dialogStateHeight) : m_spec.tabStateHeight;
    if (height) {
        view->setMinimumHeight(*height);
    }
}

void DesktopFormFrame::buildDialog()
{
    m_statefulDialog = new DesktopStatefulDialog(m_spec.dialogTitle, m_column);
    nameState(m_statefulDialog->states());
    m_dialog = m_statefulDialog->dialog();
    m_dialog->setObjectName(m_spec.names.dialog);
    m_dialog->setDialogWidth(m_spec.dialogWidth);
    m_dialog->setTone(DesktopModalActionTone::Primary);
    m_dialog->setConfirmLabel(m_spec.confirmLabel);
    if (m_spec.confirmFirst) {
        m_dialog->setConfirmFirst(true);
    }
    // The guard turns a callback that arrives after the frame is gone into a no-op.
    QPointer<DesktopFormFrame> self(this);
    m_dialog->setOnConfirm([self] {
        if (self) {
            self->submit();
        }
    });
    m_dialog->setOnCancel([self] {
        if (self && !self->m_busy && self->m_spec.onCancel) {
            self->m_spec.onCancel();
        }
    });
    layout()->addWidget(m_statefulDialog);
}

void DesktopFormFrame::buildTab()
{
    m_header = new DesktopFormPageHeader(m_spec.headerTitle, m_spec.headerSubtitle, m_spec.headerActions);
    m_header->setObjectName(m_spec.names.header);
    m_actionBar = new DesktopFormActionBar(m_spec.submitLabel);
    m_actionBar->setObjectName(m_spec.names.actionBar);
    if (m_spec.cancelLabel) {
        m_actionBar->setCancelLabel(*m_spec.cancelLabel);
    }
    QPointer<DesktopFormFrame> self(this);
    m_actionBar->setOnSubmit([self] {
        if (self) {
            self->submit();
        }
    });
    // The callback holds its own copy of onCancel and so needs no guard on the frame.
    const std::function<void()> cancel = m_spec.onCancel;
    m_actionBar->setOnCancel([cancel] {
        if (cancel) {
            cancel();
        }
    });
    // The order of nesting decides what a loading view replaces: here the stack holds the whole
    // workspace, while below it sits inside the workspace, so header and action bar stay.
    if (m_spec.stateCoversPage) {
        auto *workspace =
            new DesktopFormWorkspace(m_header, m_column, m_spec.aside, m_actionBar, m_spec.maxEditorWidth);
        auto *states = new DesktopStateStack(workspace);
        nameState(states);
        layout()->addWidget(states);
        return;
    }
    QWidget *editor = m_column;
    if (m_spec.tabPanelPadding) {
        auto *panel = new DesktopPanel(m_column);
        panel->setPadding(*m_spec.tabPanelPadding);
        panel->setRadius(8);
        editor = panel;
    }
    auto *states = new DesktopStateStack(editor);
    nameState(states);
    layout()->addWidget(
        new DesktopFormWorkspace(m_header, states, m_spec.aside, m_actionBar, m_spec.maxEditorWidth));
}

void DesktopFormFrame::setErrorNotice(const std::optional<QString> &error)
{
    setNotices(error, m_success);
}

// The condition is stored after the notice is set, because setNotices clears it.
void DesktopFormFrame::setErrorNoticeWhile(const QString &error, std::function<bool()> stands)
{
    setErrorNotice(error);
    m_errorStands = std::move(stands);
}

void DesktopFormFrame::reviewErrorNotice()
{
    if (m_error && m_errorStands && !m_errorStands()) {
        setErrorNotice(std::nullopt);
    }
}

// The condition is dropped before the early return, so even a repeat of the same texts ends it.
// m_success keeps the full text while shownSuccess is empty in a dialog with successInDialog off,
// so successNotice() may return a text that is not on screen.
void DesktopFormFrame::setNotices(const std::optional<QString> &error, const std::optional<QString> &success)
{
    m_errorStands = nullptr;
    m_error = error;
    m_success = success;
    const std::optional<QString> shownSuccess =
        m_spec.asDialog && !m_spec.successInDialog ? std::nullopt : success;
    if (m_noticesShown && m_shownError == error && m_shownSuccess == shownSuccess) {
        return;
    }
    m_noticesShown = true;
    // A new error stands at the top of the form (in a dialog under it), maybe far from where the user is.
    const bool revealError = error && error != m_shownError;
    m_shownError = error;
    m_shownSuccess = shownSuccess;
    while (QLayoutItem *item = m_notices->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    const auto add = [this](const QString &text, bool isError, const QString &name) {
        auto *notice = new DesktopFormNotice(text, isError);
        notice->setObjectName(name);
        notice->setAccessibleName(text);
        m_notices->addWidget(notice);
    };
    if (error) {
        add(*error, true, m_spec.names.errorNotice);
    }
    if (shownSuccess) {
        add(*shownSuccess, false, m_spec.names.successNotice);
    }
    m_notices->parentWidget()->setVisible(error || shownSuccess);
    if (revealError) {
        revealNotices();
    }
}

// While the same message is on show, the earlier retry stays and the one passed in is not taken.
// After a hide, or with another message, the new retry is set.
void DesktopFormFrame::setLoadFailure(const std::optional<QString> &message, std::function<void()> retry)
{
    if (!message) {
        m_loadFailure->hide();
        return;
    }
    if (m_loadFailure->isHidden() || m_loadFailure->message() != *message) {
        m_loadFailure->setMessage(*message);
        m_loadFailure->setOnRetry(std::move(retry));
    }
    m_loadFailure->show();
}

// Takes the first frame found below root; root itself is not considered. An empty success text
// counts as none.
std::optional<QString> DesktopFormFrame::successNoticeIn(const QWidget *root)
{
    const auto *frame = root ? root->findChild<DesktopFormFrame *>() : nullptr;
    if (!frame || !frame->m_success || frame->m_success->isEmpty()) {
        return std::nullopt;
    }
    return frame->m_success;
}

void DesktopFormFrame::revealNotices()
{
    if (m_shownError || m_shownSuccess) {
        revealDesktopWidget(m_notices->parentWidget());
    }
}

// onSubmit may destroy the frame, so members are touched afterwards only through the guarded
// pointer. If a second press is refused with the same "A", setNotices returns early without
// scrolling, and the reveal here covers that case. It is skipped while busy, as the outcome is
// still open then.
void DesktopFormFrame::submit()
{
    if (!m_spec.onSubmit) {
        return;
    }
    QPointer<DesktopFormFrame> self(this);
    m_spec.onSubmit();
    // A submit refused at once leaves its reason in the notices (or under the first invalid field, which
    // took the focus and so is in view already); the same reason again changes no notice, so it is
    // brought into view here.
    if (self && !self->m_busy && self->m_shownError && !self->focusInInvalidField()) {
        self->revealNotices();
    }
}

// The nearest field around the focus decides. The ancestor test keeps an invalid field in another
// form from suppressing the reveal; with no focus widget the answer is false.
bool DesktopFormFrame::focusInInvalidField() const
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (const auto *field = qobject_cast<const DesktopFormField *>(widget)) {
            return field->isInvalid() && isAncestorOf(field);
        }
    }
    return false;
}

// The dialog gets busy and confirmEnabled separately, while the action bar gets them combined:
// busy with confirmEnabled true still gives canSubmit false. lockForm is independent of busy, so
// the form can stay editable during a running operation.
void DesktopFormFrame::setBusy(bool busy, bool confirmEnabled, bool lockForm)
{
    m_busy = busy;
    if (m_dialog) {
        m_dialog->setBusy(busy);
        m_dialog->setConfirmEnabled(confirmEnabled);
    }
    if (m_actionBar) {
        m_actionBar->setBusy(busy);
        m_actionBar->setCanSubmit(confirmEnabled && !busy);
    }
    if (m_form) {
        m_form->setEnabled(!lockForm);
    }
    if (m_spec.aside) {
        m_spec.aside->setEnabled(!lockForm);
    }
}

void DesktopFormFrame::showForm()
{
    m_states->showBody();
}

void DesktopFormFrame::showLoading()
{
    m_states->showLoading(m_spec.loadingText);
}

void DesktopFormFrame::showFailure(const QString &message, std::function<void()> retry)
{
    m_states->showFailure(message, std::move(retry));
}

// Loading wins over a failure passed along with it, so a retry in progress does not show the old
// error.
void DesktopFormFrame::showState(bool loading, const std::optional<QString> &failure,
                                 std::function<void()> retry)
{
    if (loading) {
        showLoading();
    } else if (failure) {
        QPointer<DesktopFormFrame> self(this);
        showFailure(*failure, [self, retry = std::move(retry)] {
            if (self && retry) {
                // The queued call holds its own copy of retry, so it outlives the view's callback.
                // With the frame as its context, it is dropped if the frame is destroyed before it
                // runs.
                QMetaObject::invokeMethod(self, retry, Qt::QueuedConnection);
            }
        });
    } else {
        showForm();
    }
}

bool DesktopFormFrame::isShowingForm() const
{
    return m_states->isShowingBody();
}

DesktopStateView *DesktopFormFrame::stateView() const
{
    return m_states->stateView();
}
