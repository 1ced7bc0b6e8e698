#pragma once

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_comment_composer.h"
#include "features/approvals/pages/desktop_history_tasks_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// What the shell does for the approval workspace.
struct DesktopApprovalWorkspaceCallbacks
{
    // Records the task as the list's selection and loads it into the shared facade; the latest
    // selection wins. Completes when the facade has loaded it (or the selection was overtaken).
    std::function<QCoro::Task<void>(DesktopApprovalTask task)> selectTask;
    // After an accepted approval or rejection: clears the selection and reloads the active list.
    std::function<QCoro::Task<void>()> completeAction;
    // Opens (or switches to) the form tab that resubmits the returned record; true when it did.
    std::function<QCoro::Task<bool>()> resubmit;
    // Forgets the selection when a detail dialog or a quick action ends without completing an
    // action; optional.
    std::function<void()> clearSelection;
};

// Everything the shell hands over each time it builds the approval destination.
struct DesktopApprovalWorkspaceInputs
{
    // "wait", "mine", "done" or "copy".
    QString listKey = DesktopApprovalInboxController::waitKey;
    DesktopApprovalInboxController *inbox = nullptr;
    // The detail facade the shell shares between the destination and its selection.
    DesktopApprovalDetailController *detail = nullptr;
    // The task the shell has selected in the active list; its card is marked.
    std::optional<QString> selectedTaskId;
    DesktopApprovalWorkspaceCallbacks callbacks;
    // Where the dialogs pick and upload files (the system's and the object store when empty).
    DesktopApprovalCommentComposerServices files;
    // The applicant picker of the finished list (the multi-user selection dialog when empty).
    DesktopApplicantPicker pickApplicants;
};

// The page of the shell's approval destination. It hosts the task page of its list key and owns
// what those pages do to a task: the task detail dialog, quick approval and rejection of a waiting
// task, and urging an own application. It lives as long as the destination; the shell hands it new
// inputs on every rebuild, and the detail scroll offsets survive list switches.
class DesktopApprovalWorkspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalWorkspace)

public:
    explicit DesktopApprovalWorkspace(DesktopApprovalWorkspaceInputs inputs, QWidget *parent = nullptr);
    ~DesktopApprovalWorkspace() override;

    // Another list key builds that list's page; "done" and "copy" each build a fresh one.
    void setInputs(DesktopApprovalWorkspaceInputs inputs);
    const DesktopApprovalWorkspaceInputs &inputs() const { return m_inputs; }
    // The hosted task page.
    QWidget *page() const { return m_page; }

    // From the request of a detail dialog until it has closed.
    bool isOpening() const { return m_opening; }
    // The task whose quick approval or rejection runs.
    const std::optional<QString> &quickActionTaskId() const { return m_quickActionTaskId; }
    // True while any quick action runs, whatever the task.
    bool isQuickActionBusy(const DesktopApprovalTask &task) const;
    // The scroll offset a task's detail dialog was left at, by list key, ":" and task id.
    std::optional<qreal> detailScrollOffset(const QString &key) const;

    // Shows the task's detail dialog and completes when it has closed.
    QCoro::Task<void> openTask(DesktopApprovalTask task, bool startEdit = false);
    // Quick approval, without opinion or attachments.
    QCoro::Task<void> approveWaitingTask(DesktopApprovalTask task);
    // Quick rejection through the reject dialog.
    QCoro::Task<void> rejectWaitingTask(DesktopApprovalTask task);
    // Urges the approvers of an own application after asking.
    QCoro::Task<void> urgeMine(DesktopApprovalTask task);

private:
    void buildPage();
    void applySelection();
    void setQuickActionTask(const std::optional<QString> &taskId);
    void endQuickAction();

    static QCoro::Task<void> runOpen(QPointer<DesktopApprovalWorkspace> self, DesktopApprovalTask task,
                                     bool startEdit);
    static QCoro::Task<bool> prepareQuickAction(QPointer<DesktopApprovalWorkspace> self,
                                                DesktopApprovalTask task, bool approve);
    // A quick approval, or a rejection through its dialog, of a waiting task.
    static QCoro::Task<void> runQuickAction(QPointer<DesktopApprovalWorkspace> self, DesktopApprovalTask task,
                                            bool approve);
    static QCoro::Task<void> runUrge(QPointer<DesktopApprovalWorkspace> self, DesktopApprovalTask task);

    DesktopApprovalWorkspaceInputs m_inputs;
    QPointer<DesktopApprovalInboxController> m_inbox;
    QPointer<DesktopApprovalDetailController> m_detail;
    bool m_opening = false;
    std::optional<QString> m_quickActionTaskId;
    QHash<QString, qreal> m_scrollOffsets;
    QWidget *m_page = nullptr;
    QString m_pageKey;
    QVBoxLayout *m_layout;
};
