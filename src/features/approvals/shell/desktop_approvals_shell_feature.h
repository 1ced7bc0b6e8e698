#pragma once

#include "shell/main/desktop_shell_feature.h"
#include "shell/main/desktop_shell_state.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopApprovalDetailController;
class DesktopApprovalInboxController;
class DesktopApprovalWorkspace;
struct DesktopApprovalTask;
struct DesktopApprovalWorkspaceInputs;
class DesktopShellState;

// The approval objects one shell shares between its pages: the approval inbox with its four task
// lists, the approval detail that list pages show in their detail dialogs, and which list of the
// task section the inbox shows.
class DesktopApprovalsShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalsShellFeature)

public:
    explicit DesktopApprovalsShellFeature(DesktopShellState &state);
    ~DesktopApprovalsShellFeature() override;

    // Registers the module and the facts of the inbox destination.
    static void registerModule();

    void dispose() override;
    void entryOpened(const DesktopNavigationEntry &entry, DesktopEntryOpening how) override;
    // Gaining the waiting tasks loads the list the inbox shows.
    void accessChanged() override;
    // The waiting tasks' entry shows how many wait.
    std::optional<int> entryBadgeCount(const QString &entryId) const override;
    // A resubmitted record leaves the user's lists: the inbox's current list reloads.
    void resubmissionFinished(const QString &tabId) override;

    // Opens the form of the returned record the detail shows (the shared detail when none is given)
    // in a resubmission tab; refusals show as error toasts over the context.
    QCoro::Task<void> prepareResubmit(QPointer<DesktopApprovalDetailController> detail,
                                      QPointer<QWidget> context);
    // The form of a resubmission route: its entry id, title and destination; none for another route.
    struct ResubmitTarget
    {
        QString entryId;
        QString title;
        DesktopDestination destination;
    };
    static std::optional<ResubmitTarget> resubmitTargetOf(const QString &route);

    // What the approval destination shows now; dialogs and toasts open over the page.
    DesktopApprovalWorkspaceInputs workspaceInputs(QPointer<QWidget> page);
    // The task selected in a list, if any.
    std::optional<QString> selectedTaskId(const QString &listKey) const;
    // Records the selection and loads the task into the shared detail; only the latest selection of
    // the same list loads.
    QCoro::Task<void> selectApprovalTask(DesktopApprovalTask task);
    // An accepted action: the selection goes and the list reloads.
    QCoro::Task<void> completeApprovalAction();

    DesktopApprovalDetailController *approvalDetail() const { return m_approvalDetail; }
    // A further approval detail in the shell's scope (the message centre's, a list's own), so the
    // approval lists' detail is left as it is; it reads its dictionaries through the shell's cache.
    DesktopApprovalDetailController *buildApprovalDetail(QObject *parent) const;
    DesktopApprovalInboxController *inbox() const { return m_inbox; }

    // Whether the user can reach the approval tasks: the waiting or the initiated task list stands in
    // the menu (visible), or may be entered (enterable). Each list page is told one of the two.
    static bool tasksVisible(const DesktopShellState &state);
    static bool tasksEnterable(const DesktopShellState &state);
    // The signed-in user's id from the shell's profile; empty while it is not loaded.
    static std::function<QString()> currentUserIdOf(QPointer<DesktopShellState> state);
    // What a list page of approval-bearing records is given of the approvals: the shell's one
    // approval detail, the current user id where the page asks for it and, for a page that builds
    // details of its own, their builder over `anchor`.
    template <typename Inputs>
    static void fillListInputs(Inputs &inputs, DesktopShellState &state, QWidget *anchor = nullptr)
    {
        if constexpr (requires { inputs.currentUserId; }) {
            inputs.currentUserId = currentUserIdOf(&state);
        }
        DesktopApprovalsShellFeature *approvals = state.feature<DesktopApprovalsShellFeature>();
        if (!approvals) {
            return;
        }
        inputs.approvalDetail = approvals->approvalDetail();
        if constexpr (requires { inputs.buildApprovalDetail; }) {
            QPointer<const DesktopApprovalsShellFeature> builder(approvals);
            QPointer<QWidget> owner(anchor);
            inputs.buildApprovalDetail = [builder, owner]() -> DesktopApprovalDetailController * {
                return builder ? builder->buildApprovalDetail(owner) : nullptr;
            };
        }
    }

    // The approval list an entry of the task section shows.
    static QString approvalKeyOf(const QString &entryId);
    // The list the inbox shows: the one of the task entry last brought to the front.
    const QString &approvalTab() const { return m_approvalTab; }
    // Loads the approval list of a key; the inbox's first load unless replaced.
    void setApprovalListLoader(std::function<void(const QString &key)> loader);

private:
    void loadApprovalList();
    static QCoro::Task<bool> resubmitFromWorkspace(QPointer<DesktopApprovalsShellFeature> self,
                                                   QPointer<QWidget> page);

    QPointer<DesktopShellState> m_state;
    DesktopApprovalDetailController *m_approvalDetail = nullptr;
    DesktopApprovalInboxController *m_inbox = nullptr;
    QString m_approvalTab = QStringLiteral("wait");
    std::function<void(const QString &key)> m_approvalListLoader;
    bool m_waitingTasksAccessible = false;
    QHash<QString, QString> m_selectedTasks;
    quint64 m_selectionCounter = 0;
    bool m_disposed = false;
};
