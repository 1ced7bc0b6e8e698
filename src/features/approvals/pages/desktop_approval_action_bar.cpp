/*
 * Shows the buttons a user may press on an approval and runs the dialog behind them. refresh()
 * derives visibility from the facade and the urge gateway, and runs again whenever the facade
 * reports a change. Urging, approving and rejecting share m_dialogOpen, so one dialog at a time is
 * started from the bar. The dialogs run in coroutines that hold the bar through a QPointer,
 * because the bar can be destroyed while they wait.
 */
#include "features/approvals/pages/desktop_approval_action_bar.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_urge_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/style/desktop_palette.h"

#include <QtGui/QPainter>

// m_facade is read from m_inputs, not from the parameter, which has already been moved from. This
// needs m_inputs to be declared before m_facade.
DesktopApprovalActionBar::DesktopApprovalActionBar(DesktopApprovalActionBarInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_facade(m_inputs.facade)
    , m_row(new DesktopFlowLayout(this, 12, 8))
    , m_urge(new DesktopPlainButton(QStringLiteral("催办"), DesktopPlainButtonTone::Warning, this))
    , m_resubmit(new DesktopButton(QStringLiteral("修改并重提"), DesktopButton::Variant::Outlined, this))
    , m_reject(new DesktopPlainButton(QStringLiteral("驳回"), DesktopPlainButtonTone::Danger, this))
    , m_approve(new DesktopButton(QStringLiteral("同意"), DesktopButton::Variant::Filled, this))
{
    setObjectName(QStringLiteral("desktop-approval-action-bar"));
    m_row->setLineAlignment(Qt::AlignRight);
    // The 12 pixel top margin keeps the buttons clear of the divider that paintEvent() draws at
    // the upper edge.
    setContentsMargins(0, m_inputs.bordered ? 12 : 0, 0, 0);

    m_urge->setObjectName(QStringLiteral("desktop-approval-action-urge"));
    m_urge->setIconName(QStringLiteral("notifications"));
    m_resubmit->setObjectName(QStringLiteral("desktop-approval-action-resubmit"));
    m_resubmit->setIconName(QStringLiteral("edit"));
    m_resubmit->setOnPressed([this] {
        if (m_inputs.onResubmit) {
            // The local copy keeps the callable alive during the call, even if the call leads to
            // the bar and its m_inputs being destroyed.
            const DesktopApprovalAsyncAction resubmit = m_inputs.onResubmit;
            ignoringFailure(resubmit());
        }
    });
    m_reject->setObjectName(QStringLiteral("desktop-approval-action-reject"));
    m_reject->setIconName(QStringLiteral("close"));
    m_reject->setOnPressed([this] { startAction(false); });
    m_approve->setObjectName(QStringLiteral("desktop-approval-action-approve"));
    m_approve->setIconName(QStringLiteral("check"));
    m_approve->setToneColor(DesktopPalette::success);
    m_approve->setOnPressed([this] { startAction(true); });
    for (QWidget *button : {static_cast<QWidget *>(m_urge), static_cast<QWidget *>(m_resubmit),
                            static_cast<QWidget *>(m_reject), static_cast<QWidget *>(m_approve)}) {
        m_row->addWidget(button);
        button->hide();
    }
    if (m_facade) {
        connect(m_facade, &ChangeNotifier::changed, this, &DesktopApprovalActionBar::refresh);
    }
    // Sets the first visibility, since the buttons were just hidden. An emptinessChanged emitted
    // from here reaches no host, as none can have connected yet.
    refresh();
}

QStringList DesktopApprovalActionBar::shownLabels() const
{
    QStringList labels;
    for (const QAbstractButton *button :
         {static_cast<const QAbstractButton *>(m_urge), static_cast<const QAbstractButton *>(m_resubmit),
          static_cast<const QAbstractButton *>(m_reject), static_cast<const QAbstractButton *>(m_approve)}) {
        // isHidden() reads the button's own flag, so the labels are right even before the bar
        // itself is on screen, when isVisible() would be false.
        if (!button->isHidden()) {
            labels.append(button->text());
        }
    }
    return labels;
}

void DesktopApprovalActionBar::refresh()
{
    DesktopApprovalDetailController *facade = m_facade;
    const std::optional<DesktopApprovalTask> &task = m_inputs.task;
    const DesktopApprovalActionAvailability availability =
        facade ? facade->actions().availability() : DesktopApprovalActionAvailability{};

    const bool urge = task && m_inputs.reminders && m_inputs.reminders->canUrge(*task);
    m_urge->setVisible(urge);
    // While an urge for this task is being submitted the button stays visible, but its handler is
    // removed so that a press cannot open a second dialog.
    if (urge && !m_inputs.reminders->isSubmitting(*task)) {
        m_urge->setOnPressed([this] { startUrge(); });
    } else {
        m_urge->setOnPressed({});
    }

    // Deciding takes precedence over resubmitting: with canApprove true, the resubmit button stays
    // hidden even if canStartResubmit() is true.
    const bool resubmit = (task || m_inputs.businessContent) && facade && facade->canStartResubmit() &&
                          !availability.canApprove && !availability.canReject;
    m_resubmit->setVisible(resubmit);
    m_resubmit->setActive(facade && !facade->isLoading());

    m_reject->setVisible(availability.canReject);
    m_approve->setVisible(availability.canApprove);

    const bool empty = !urge && !resubmit && !availability.canReject && !availability.canApprove;
    m_row->invalidate();
    updateGeometry();
    // The signal fires only on a real change and comes last, so a listener already finds the
    // buttons in their final state.
    if (empty != m_empty) {
        m_empty = empty;
        emit emptinessChanged(empty);
    }
}

void DesktopApprovalActionBar::paintEvent(QPaintEvent *)
{
    if (!m_inputs.bordered || m_empty) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), DesktopPalette::divider);
}

void DesktopApprovalActionBar::startUrge()
{
    if (m_dialogOpen || !m_inputs.task || !m_inputs.reminders) {
        return;
    }
    // Set before the coroutine starts, because its body runs at once up to the first wait.
    m_dialogOpen = true;
    ignoringFailure(runUrge(this));
}

// Relies on startUrge() having checked the task and the gateway, as both are dereferenced before
// the first wait. The confirm action captures its own copy of the task, so it does not reach back
// into the bar.
QCoro::Task<void> DesktopApprovalActionBar::runUrge(QPointer<DesktopApprovalActionBar> self)
{
    const DesktopApprovalUrgeGateway *reminders = self->m_inputs.reminders;
    const DesktopApprovalTask task = *self->m_inputs.task;
    DesktopApprovalUrgeAction confirm = [reminders, task] { return reminders->urge(task); };
    QCoro::Task<std::optional<DesktopApprovalUrgeResult>> dialog =
        DesktopApprovalUrgeDialog::show(self, std::move(confirm));
    const std::optional<DesktopApprovalUrgeResult> result = co_await std::move(dialog);
    if (!self) {
        co_return;
    }
    self->m_dialogOpen = false;
    // The bar listens to the facade but not to the urge gateway, so the urge button has to be
    // brought up to date by hand here.
    self->refresh();
    // Neither an empty result nor a failed one shows a toast.
    if (result && result->succeeded) {
        DesktopToast::showSuccess(self, QStringLiteral("催办成功"));
    }
}

void DesktopApprovalActionBar::startAction(bool approve)
{
    if (m_dialogOpen || !m_facade) {
        return;
    }
    m_dialogOpen = true;
    ignoringFailure(runAction(this, approve));
}

QCoro::Task<void> DesktopApprovalActionBar::runAction(QPointer<DesktopApprovalActionBar> self, bool approve)
{
    DesktopApprovalActionDialog::Options options;
    // Overrides the dialog's chooser only when the host supplies one, leaving the default of
    // Options in place otherwise.
    if (self->m_inputs.files.chooser) {
        options.chooser = self->m_inputs.files.chooser;
    }
    options.upload = self->m_inputs.files.upload;
    if (self->m_inputs.task) {
        options.taskId = self->m_inputs.task->id;
    }
    options.title = approve ? self->m_inputs.approveTitle : self->m_inputs.rejectTitle;
    options.opinionOnly = self->m_inputs.opinionOnly;
    // Copied before the wait, because the toast may be shown after the bar and its inputs are
    // gone.
    const QString acceptedToast = approve ? self->m_inputs.approvedToast : self->m_inputs.rejectedToast;
    QCoro::Task<bool> dialog =
        DesktopApprovalActionDialog::show(self, self->m_facade, approve, std::move(options));
    const bool accepted = co_await std::move(dialog);
    // If the bar is gone by now, onComplete is not called and no toast appears, even for an
    // accepted action.
    if (!self) {
        co_return;
    }
    self->m_dialogOpen = false;
    if (!accepted) {
        // An action whose answer never came may be done: the host reads the task again, without the
        // success toast.
        if (self->m_facade && self->m_facade->actions().outcomeUnknown()) {
            if (const DesktopApprovalAsyncAction complete = self->m_inputs.onComplete) {
                QCoro::Task<void> completing = complete();
                co_await std::move(completing);
            }
        }
        co_return;
    }
    // The host may close with the completion (the task detail dialog does); the toast stays in the window.
    QPointer<QWidget> window = self->window();
    // The copy lives in the coroutine frame, so the callable outlasts the wait even when
    // completing destroys the bar.
    if (const DesktopApprovalAsyncAction complete = self->m_inputs.onComplete) {
        QCoro::Task<void> completing = complete();
        co_await std::move(completing);
    }
    // If completing closed the bar, self is null and the window carries the toast; if the window
    // is gone too, context is null and the toast is skipped.
    QWidget *context = self ? static_cast<QWidget *>(self.data()) : window.data();
    if (context) {
        DesktopToast::showSuccess(
            context, acceptedToast.isEmpty() ? QStringLiteral("审批操作成功，待办已刷新") : acceptedToast);
    }
}
