/*
 * Hosts one task page at a time and runs what its cards ask for: opening a detail dialog,
 * approving or rejecting at once, and urging. setInputs either builds a new page or only moves the
 * selection mark. The page's actions lead back into static coroutines that hold the workspace
 * through a QPointer, because it may be deleted while a dialog or a request is awaited. m_opening
 * and m_quickActionTaskId form one shared lock: while either is set, a further open or quick
 * action returns at once. Whoever takes the lock must release it as long as the workspace still
 * exists, or the cards stop reacting.
 */
#include "features/approvals/pages/desktop_approval_workspace.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "features/approvals/pages/desktop_approval_urge_dialog.h"
#include "features/approvals/pages/desktop_initiated_tasks_page.h"
#include "features/approvals/pages/desktop_waiting_tasks_page.h"
#include "kit/dialogs/desktop_resend_question.h"
#include "kit/feedback/desktop_toast.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString loadFailed = QStringLiteral("审批任务加载失败，请刷新后重试");

// Stands apart from the lambda in runUrge because a function that uses co_return cannot also hand
// back another call's task with a plain return.
QCoro::Task<DesktopApprovalUrgeResult> urgeUnavailable()
{
    co_return DesktopApprovalUrgeResult::failed();
}

QCoro::Task<bool> notResubmitted()
{
    co_return false;
}

} // namespace

DesktopApprovalWorkspace::DesktopApprovalWorkspace(DesktopApprovalWorkspaceInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-approval-workspace"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    setInputs(std::move(inputs));
}

DesktopApprovalWorkspace::~DesktopApprovalWorkspace() = default;

void DesktopApprovalWorkspace::setInputs(DesktopApprovalWorkspaceInputs inputs)
{
    // Compared before the move below empties inputs. The same list key with another inbox still
    // counts as another place, since the page is bound to the inbox it was built with.
    const bool samePlace = m_page && inputs.listKey == m_pageKey && inputs.inbox == m_inbox.data();
    m_inputs = std::move(inputs);
    m_inbox = m_inputs.inbox;
    m_detail = m_inputs.detail;
    if (!samePlace) {
        buildPage();
        return;
    }
    // The page stays, so only the mark moves; the actions read m_inputs when a card is pressed and
    // so see the new callbacks.
    applySelection();
}

bool DesktopApprovalWorkspace::isQuickActionBusy(const DesktopApprovalTask &) const
{
    return m_quickActionTaskId.has_value();
}

std::optional<qreal> DesktopApprovalWorkspace::detailScrollOffset(const QString &key) const
{
    const auto found = m_scrollOffsets.constFind(key);
    return found == m_scrollOffsets.cend() ? std::nullopt : std::optional<qreal>(*found);
}

void DesktopApprovalWorkspace::buildPage()
{
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        // A page may be rebuilt from inside one of its own clicks.
        m_page->deleteLater();
        m_page = nullptr;
    }
    m_pageKey = m_inputs.listKey;
    DesktopApprovalInboxController *inbox = m_inbox.data();
    // The actions capture a QPointer rather than this: a replaced page lives on until the event
    // loop deletes it, and the workspace may be gone when an action fires.
    QPointer<DesktopApprovalWorkspace> self(this);
    const auto open = [self](const DesktopApprovalTask &task, bool startEdit) {
        if (self) {
            ignoringFailure(self->openTask(task, startEdit));
        }
    };
    if (m_pageKey == DesktopApprovalInboxController::waitKey) {
        DesktopWaitingTasksPageActions actions;
        actions.open = open;
        actions.approve = [self](const DesktopApprovalTask &task) {
            if (self) {
                ignoringFailure(self->approveWaitingTask(task));
            }
        };
        actions.reject = [self](const DesktopApprovalTask &task) {
            if (self) {
                ignoringFailure(self->rejectWaitingTask(task));
            }
        };
        actions.isQuickActionBusy = [self](const DesktopApprovalTask &task) {
            return self && self->isQuickActionBusy(task);
        };
        auto *page = new DesktopWaitingTasksPage(inbox, std::move(actions));
        page->setSelectedTaskId(m_inputs.selectedTaskId);
        m_page = page;
    } else if (m_pageKey == DesktopApprovalInboxController::mineKey) {
        DesktopInitiatedTasksPageActions actions;
        actions.open = [open](const DesktopApprovalTask &task) { open(task, false); };
        // Editing is offered on own applications when there is no facade or when the facade
        // resubmits in its own domain; otherwise actions.edit stays empty.
        if (!m_inputs.detail || m_inputs.detail->resubmitsInItsDomain()) {
            actions.edit = [open](const DesktopApprovalTask &task) { open(task, true); };
        }
        actions.urge = [self](const DesktopApprovalTask &task) {
            if (self) {
                ignoringFailure(self->urgeMine(task));
            }
        };
        auto *page = new DesktopInitiatedTasksPage(inbox, std::move(actions));
        page->setSelectedTaskId(m_inputs.selectedTaskId);
        m_page = page;
    } else {
        auto *page = new DesktopHistoryTasksPage(
            m_pageKey, inbox, [open](const DesktopApprovalTask &task) { open(task, false); },
            m_inputs.pickApplicants);
        page->setSelectedTaskId(m_inputs.selectedTaskId);
        m_page = page;
    }
    m_layout->addWidget(m_page);
}

void DesktopApprovalWorkspace::applySelection()
{
    if (auto *waiting = qobject_cast<DesktopWaitingTasksPage *>(m_page)) {
        waiting->setSelectedTaskId(m_inputs.selectedTaskId);
    } else if (auto *initiated = qobject_cast<DesktopInitiatedTasksPage *>(m_page)) {
        initiated->setSelectedTaskId(m_inputs.selectedTaskId);
    } else if (auto *history = qobject_cast<DesktopHistoryTasksPage *>(m_page)) {
        history->setSelectedTaskId(m_inputs.selectedTaskId);
    }
}

// Takes or, with nullopt, releases the quick action lock. Both go through here so that the waiting
// cards are built again at the start and at the end of an action.
void DesktopApprovalWorkspace::setQuickActionTask(const std::optional<QString> &taskId)
{
    m_quickActionTaskId = taskId;
    // The waiting page takes the busy test when it builds its cards.
    if (auto *waiting = qobject_cast<DesktopWaitingTasksPage *>(m_page)) {
        waiting->rebuild();
    }
}

void DesktopApprovalWorkspace::endQuickAction()
{
    setQuickActionTask(std::nullopt);
}

// Passing this turns it into the QPointer parameter, which lives in the coroutine frame; a member
// coroutine would keep a bare this across its awaits.
QCoro::Task<void> DesktopApprovalWorkspace::openTask(DesktopApprovalTask task, bool startEdit)
{
    return runOpen(this, std::move(task), startEdit);
}

QCoro::Task<void> DesktopApprovalWorkspace::approveWaitingTask(DesktopApprovalTask task)
{
    return runQuickAction(this, std::move(task), true);
}

QCoro::Task<void> DesktopApprovalWorkspace::rejectWaitingTask(DesktopApprovalTask task)
{
    return runQuickAction(this, std::move(task), false);
}

QCoro::Task<void> DesktopApprovalWorkspace::urgeMine(DesktopApprovalTask task)
{
    return runUrge(this, std::move(task));
}

// Takes the lock, has the shell load the task into the shared facade and answers whether the
// action is allowed on it now. Once taken, the lock stays set whatever the answer; runQuickAction
// releases it.
QCoro::Task<bool> DesktopApprovalWorkspace::prepareQuickAction(QPointer<DesktopApprovalWorkspace> self,
                                                               DesktopApprovalTask task, bool approve)
{
    if (!self || self->m_opening || self->m_quickActionTaskId) {
        co_return false;
    }
    // Set before the first await, so a second press during the load finds the lock taken.
    self->setQuickActionTask(task.id);
    // Copied because setInputs may replace m_inputs during the awaits.
    const DesktopApprovalWorkspaceCallbacks callbacks = self->m_inputs.callbacks;
    QPointer<DesktopApprovalDetailController> facade = self->m_detail;
    std::exception_ptr failure;
    try {
        if (callbacks.selectTask) {
            co_await callbacks.selectTask(task);
        }
        if (facade) {
            co_await facade->ensureTaskActionsLoaded();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    // The facade must now show this very task: a selection overtaken meanwhile, or a load that
    // failed, must not approve whatever the facade holds.
    const bool ownTask = facade && facade->currentTask() && facade->currentTask()->id == task.id &&
                         facade->detail().has_value();
    if (failure || !ownTask) {
        DesktopToast::showError(self, loadFailed);
        co_return false;
    }
    const DesktopApprovalActionAvailability availability = facade->actions().availability();
    if (approve ? availability.canApprove : availability.canReject) {
        co_return true;
    }
    DesktopToast::showError(self, approve ? QStringLiteral("当前任务暂不可通过，请刷新后重试")
                                          : QStringLiteral("当前任务暂不可驳回，请刷新后重试"));
    co_return false;
}

QCoro::Task<void> DesktopApprovalWorkspace::runQuickAction(QPointer<DesktopApprovalWorkspace> self,
                                                           DesktopApprovalTask task, bool approve)
{
    // Nothing suspends between this test and the lock in prepareQuickAction, as a QCoro task runs
    // at once up to its first suspension; two presses cannot both pass.
    if (!self || self->m_opening || self->m_quickActionTaskId) {
        co_return;
    }
    const DesktopApprovalWorkspaceCallbacks callbacks = self->m_inputs.callbacks;
    const bool ready = co_await prepareQuickAction(self, task, approve);
    if (!self) {
        co_return;
    }
    // Read afresh after the await: setInputs may have handed over another facade, or the old one
    // may be gone.
    QPointer<DesktopApprovalDetailController> facade = self->m_detail;
    if (!ready || !facade) {
        self->endQuickAction();
        if (callbacks.clearSelection) {
            callbacks.clearSelection();
        }
        co_return;
    }
    DesktopApprovalActionDialog::Options options;
    if (self->m_inputs.files.chooser) {
        options.chooser = self->m_inputs.files.chooser;
    }
    options.upload = self->m_inputs.files.upload;
    // The rejection is sent only while the facade still shows this task.
    options.taskId = task.id;
    std::exception_ptr failure;
    bool completed = false;
    try {
        bool accepted = false;
        if (approve) {
            // An approval whose last answer never came may be done: sending it again is asked first.
            const bool unknown = facade->actions().outcomeUnknown();
            const bool again = co_await confirmDesktopResend(self.data(), unknown, WriteOutcome::Act::review);
            if (!self) {
                co_return;
            }
            // With unknown true and the answer no, accepted stays false and the outcome stays
            // unknown, so the reload below still runs. The old outcome is forgotten only after a
            // yes, just before the new request.
            if (again && facade) {
                if (unknown) {
                    facade->actions().forgetOutcome();
                }
                const DesktopApprovalActionResult result = co_await facade->actions().approve();
                if (!self) {
                    co_return;
                }
                if (!result.succeeded) {
                    DesktopToast::showError(self,
                                            result.message.value_or(QStringLiteral("审批操作失败，请重试")));
                }
                accepted = result.succeeded;
            }
        } else {
            accepted = co_await DesktopApprovalActionDialog::show(self, facade, false, options);
        }
        // The action may be done: the list reads the task again, without the success toast.
        if (!accepted && self && facade && facade->actions().outcomeUnknown() && callbacks.completeAction) {
            // completed stays false here, so the selection is cleared further down as after a
            // cancelled action.
            co_await callbacks.completeAction();
        }
        if (accepted && self) {
            // Set before the reload is awaited: a reload that throws still counts as a finished
            // action and does not trigger clearSelection.
            completed = true;
            if (callbacks.completeAction) {
                co_await callbacks.completeAction();
            }
            if (self) {
                DesktopToast::showSuccess(self, approve ? QStringLiteral("审批已通过，待办已刷新")
                                                        : QStringLiteral("审批已驳回，待办已刷新"));
            }
        }
    } catch (...) {
        // Kept rather than handled here, so that the lock is released on this path too before the
        // exception goes on to the caller.
        failure = std::current_exception();
    }
    if (self) {
        self->endQuickAction();
        if (!completed && callbacks.clearSelection) {
            callbacks.clearSelection();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Urging takes no lock and leaves the selection alone. An empty result, or one with succeeded
// false, raises no toast here.
QCoro::Task<void> DesktopApprovalWorkspace::runUrge(QPointer<DesktopApprovalWorkspace> self,
                                                    DesktopApprovalTask task)
{
    if (!self) {
        co_return;
    }
    QPointer<DesktopApprovalInboxController> inbox = self->m_inbox;
    // The inbox is looked up when the dialog calls this, not when it opens, so an inbox deleted
    // meanwhile gives a failed result.
    const DesktopApprovalUrgeAction confirm = [inbox, task]() -> QCoro::Task<DesktopApprovalUrgeResult> {
        if (!inbox) {
            return urgeUnavailable();
        }
        return inbox->reminders().urge(task);
    };
    const std::optional<DesktopApprovalUrgeResult> result =
        co_await DesktopApprovalUrgeDialog::show(self, confirm);
    if (self && result && result->succeeded) {
        DesktopToast::showSuccess(self, QStringLiteral("催办成功"));
    }
}

QCoro::Task<void> DesktopApprovalWorkspace::runOpen(QPointer<DesktopApprovalWorkspace> self,
                                                    DesktopApprovalTask task, bool startEdit)
{
    if (!self || self->m_opening || self->m_quickActionTaskId) {
        co_return;
    }
    self->m_opening = true;
    // For list "wait" and task 42 the key is "wait:42", so the same task opened from another list
    // has its own offset.
    const QString key = self->m_inputs.listKey + QLatin1Char(':') + task.id;
    const DesktopApprovalWorkspaceCallbacks callbacks = self->m_inputs.callbacks;
    QPointer<DesktopApprovalInboxController> inbox = self->m_inbox;

    DesktopApprovalTaskDetailDialog::Inputs inputs;
    inputs.task = task;
    inputs.facade = self->m_detail;
    inputs.reminders = inbox ? &inbox->reminders() : nullptr;
    const auto select = callbacks.selectTask;
    // A plain lambda returning a task, like the two below it. A coroutine lambda would read its
    // captures from the closure object after a suspension, when that object may be gone.
    inputs.load = [select, task]() -> QCoro::Task<void> {
        if (!select) {
            return completedTask();
        }
        return select(task);
    };
    const auto complete = callbacks.completeAction;
    inputs.onActionCompleted = [complete]() -> QCoro::Task<void> {
        if (!complete) {
            return completedTask();
        }
        return complete();
    };
    const auto resubmit = callbacks.resubmit;
    inputs.onResubmit = [resubmit]() -> QCoro::Task<bool> {
        if (!resubmit) {
            return notResubmitted();
        }
        return resubmit();
    };
    inputs.initialScrollOffset = self->m_scrollOffsets.value(key, 0);
    inputs.onScrolled = [self, key](double offset) {
        if (self) {
            self->m_scrollOffsets.insert(key, offset);
        }
    };
    inputs.startEdit = startEdit;
    // Only the list of own applications opens the dialog as a non-reviewer; the finished and copy
    // lists count as reviewing too.
    inputs.reviewer = self->m_inputs.listKey != DesktopApprovalInboxController::mineKey;
    inputs.files = self->m_inputs.files;

    std::exception_ptr failure;
    try {
        co_await DesktopApprovalTaskDetailDialog::show(self, std::move(inputs));
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after a normal close and after an exception alike; if m_opening stayed set, no task
    // could be opened or quickly decided again.
    if (self) {
        self->m_opening = false;
        if (callbacks.clearSelection) {
            callbacks.clearSelection();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
