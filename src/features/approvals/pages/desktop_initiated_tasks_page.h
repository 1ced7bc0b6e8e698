#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_task_card.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

class DesktopApprovalTaskListFrame;
class DesktopFilterActions;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class QLabel;

// What the initiated page asks of its workspace.
struct DesktopInitiatedTasksPageActions
{
    std::function<void(const DesktopApprovalTask &task)> open;
    // Opens the task and goes straight on to edit and resubmit it; none where nothing can be
    // resubmitted (the av domain), and "修改" is then not offered.
    std::function<void(const DesktopApprovalTask &task)> edit;
    std::function<void(const DesktopApprovalTask &task)> urge;
};

// One own application: avatar, title, start time, the progress of a waiting flow, every summary fact,
// the whole-flow status and the action row the page built for it.
class InitiatedTaskCard final : public DesktopApprovalTaskCardSurface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InitiatedTaskCard)

public:
    static constexpr int compactWindowWidth = 900;
    static constexpr int compactBelow = 760;

    InitiatedTaskCard(const DesktopApprovalTask &task, QWidget *actionRow, std::function<void()> open,
                      bool busy, bool selected, QWidget *parent = nullptr);

    const DesktopApprovalTask &task() const { return m_task; }

    // Compact when the window is at most 900 wide or the card narrower than 760.
    static bool compactRule(const QWidget *card);

private:
    DesktopApprovalTask m_task;
};

// Confirms cancelling or deleting an own application and runs it; a refusal stays in the dialog in
// red, and while it runs the dialog cannot be closed. The route is closed with true on success.
class DesktopInitiatedTaskConfirmDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInitiatedTaskConfirmDialog)

public:
    using Operation = std::function<QCoro::Task<void>()>;
    // Turns a failure of the operation into its message.
    using ErrorText = std::function<QString(std::exception_ptr)>;

    DesktopInitiatedTaskConfirmDialog(bool isDelete, Operation operation, ErrorText errorText,
                                      DesktopModalRoute *route, QWidget *parent = nullptr);

    DesktopModalDialog *modalDialog() const { return m_dialog; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString> &error() const { return m_error; }

private:
    void submit();
    static QCoro::Task<void> run(QPointer<DesktopInitiatedTaskConfirmDialog> self);
    void refresh();

    Operation m_operation;
    ErrorText m_errorText;
    QPointer<DesktopModalRoute> m_route;
    bool m_submitting = false;
    std::optional<QString> m_error;
    DesktopModalDialog *m_dialog;
    QLabel *m_errorLabel;
};

// The applications the signed-in user started, as cards with their status and the actions it
// allows: edit, view, urge, cancel and delete. The list is the inbox controller's "mine".
class DesktopInitiatedTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInitiatedTasksPage)

public:
    DesktopInitiatedTasksPage(DesktopApprovalInboxController *inbox, DesktopInitiatedTasksPageActions actions,
                              QWidget *parent = nullptr);
    ~DesktopInitiatedTasksPage() override;

    void rebuild();
    // What the time filter reports: the scope is kept and the search runs at once.
    void changeTimeScope(const DesktopTimeScope &scope);
    void setSelectedTaskId(const std::optional<QString> &id);
    // Loading the list, or cancelling or deleting an own application.
    bool isBusy() const;

    DesktopApprovalTaskListFrame *frame() const { return m_frame; }
    const DesktopTimeScope &timeScope() const { return m_scope; }
    QList<InitiatedTaskCard *> cards() const;

private:
    void search();
    void reset();
    void find();
    void changePage(int page, int pageSize);
    QWidget *actionRow(const DesktopApprovalTask &task, bool busy);
    static QCoro::Task<void> change(QPointer<DesktopInitiatedTasksPage> self, DesktopApprovalTask task,
                                    bool isDelete);
    // The change of a page whose controller is gone.
    static QCoro::Task<void> unavailable();

    QPointer<DesktopApprovalInboxController> m_inbox;
    DesktopInitiatedTasksPageActions m_actions;
    DesktopTimeScope m_scope;
    DesktopTimeScopeFilter *m_scopeFilter;
    DesktopTextFilter *m_flow;
    DesktopTextFilter *m_keyword;
    DesktopFilterActions *m_filterActions;
    DesktopApprovalTaskListFrame *m_frame;
};
