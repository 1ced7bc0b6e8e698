#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_task_card.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopApprovalTaskListFrame;
class DesktopFilterActions;
class DesktopTextFilter;
class DesktopTimeScopeFilter;

// What the waiting page asks of its workspace; the workspace reports every outcome itself.
struct DesktopWaitingTasksPageActions
{
    std::function<void(const DesktopApprovalTask &task, bool startEdit)> open;
    std::function<void(const DesktopApprovalTask &task)> approve;
    std::function<void(const DesktopApprovalTask &task)> reject;
    // True while the workspace runs a quick approval or rejection of any task.
    std::function<bool(const DesktopApprovalTask &task)> isQuickActionBusy;
};

// One waiting task: avatar, title, who sent it and when, the current node, at most six summary facts
// and the actions "详情", "通过" and "驳回", disabled while a quick action runs.
class WaitingCard final : public DesktopApprovalTaskCardSurface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitingCard)

public:
    static constexpr int compactBelow = 800;
    static constexpr int shownSummaryFields = 6;

    WaitingCard(const DesktopApprovalTask &task, bool busy, bool selected,
                const DesktopWaitingTasksPageActions &actions, QWidget *parent = nullptr);

    const DesktopApprovalTask &task() const { return m_task; }
    bool isBusy() const { return m_busy; }

private:
    DesktopApprovalTask m_task;
    bool m_busy;
};

// The tasks waiting for the signed-in user, as cards with filters, refresh and pagination. Rows,
// paging, errors and the applied filter are the inbox controller's; the page keeps its inputs.
class DesktopWaitingTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWaitingTasksPage)

public:
    DesktopWaitingTasksPage(DesktopApprovalInboxController *inbox, DesktopWaitingTasksPageActions actions,
                            QWidget *parent = nullptr);
    ~DesktopWaitingTasksPage() override;

    // Builds the cards and controls again from the controller (the busy test included).
    void rebuild();
    // What the time filter reports: the scope is kept and the search runs at once.
    void changeTimeScope(const DesktopTimeScope &scope);
    // The card of the task the shell has selected is marked.
    void setSelectedTaskId(const std::optional<QString> &id);

    DesktopApprovalTaskListFrame *frame() const { return m_frame; }
    const DesktopTimeScope &timeScope() const { return m_scope; }
    QList<WaitingCard *> cards() const;

private:
    void search();
    void reset();
    void changePage(int page, int pageSize);
    DesktopApprovalFilter draftFilter() const;

    QPointer<DesktopApprovalInboxController> m_inbox;
    DesktopWaitingTasksPageActions m_actions;
    DesktopTimeScope m_scope;
    DesktopTimeScopeFilter *m_scopeFilter;
    DesktopTextFilter *m_applicant;
    DesktopTextFilter *m_node;
    DesktopTextFilter *m_flow;
    DesktopTextFilter *m_keyword;
    DesktopFilterActions *m_filterActions;
    DesktopApprovalTaskListFrame *m_frame;
};
