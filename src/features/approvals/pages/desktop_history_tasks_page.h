#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_task_card.h"
#include "features/user_picker/selectable_user.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopApprovalTaskListFrame;
class DesktopButton;
class DesktopFilterActions;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class QLabel;

// Picks several users, given the current choice; none when the user cancels.
using DesktopApplicantPicker = std::function<QCoro::Task<std::optional<QList<SelectableUser>>>(
    QWidget *context, QList<SelectableUser> chosen)>;

// One finished or copied task, read-only: who applied, when it started and was handled or copied,
// its progress, every summary fact, the whole-flow status and (finished list) the user's own handling.
class HistoryCard final : public DesktopApprovalTaskCardSurface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryCard)

public:
    HistoryCard(const DesktopApprovalTask &task, bool copyList, std::function<void()> open, bool selected,
                QWidget *parent = nullptr);

    const DesktopApprovalTask &task() const { return m_task; }

    // Compact when the window is at most 900 wide or the card narrower than 760.
    static bool compactRule(const QWidget *card);
    // A copy time as month-day hour:minute, two digits each; a text that does not read as a date
    // stays as it is.
    static QString copyTime(const QString &text);

private:
    DesktopApprovalTask m_task;
};

// The tasks the signed-in user finished ("done") or that were copied to them ("copy"): cards with
// their filters, the applicant picker on the finished list, refresh and pagination.
class DesktopHistoryTasksPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopHistoryTasksPage)

public:
    // The picker is the multi-user selection dialog unless another is given.
    DesktopHistoryTasksPage(const QString &listKey, DesktopApprovalInboxController *inbox,
                            std::function<void(const DesktopApprovalTask &task)> open,
                            DesktopApplicantPicker pickApplicants = {}, QWidget *parent = nullptr);
    ~DesktopHistoryTasksPage() override;

    void rebuild();
    // What the time filter reports: the scope is kept and the search runs at once.
    void changeTimeScope(const DesktopTimeScope &scope);
    void setSelectedTaskId(const std::optional<QString> &id);

    const QString &listKey() const { return m_key; }
    bool isCopyList() const;
    const QList<SelectableUser> &applicants() const { return m_applicants; }
    const DesktopTimeScope &timeScope() const { return m_scope; }
    DesktopApprovalTaskListFrame *frame() const { return m_frame; }
    QList<HistoryCard *> cards() const;

private:
    void search();
    void reset();
    void changePage(int page, int pageSize);
    void refreshApplicantButton(bool loading);
    static QCoro::Task<void> pickApplicants(QPointer<DesktopHistoryTasksPage> self);

    QString m_key;
    QPointer<DesktopApprovalInboxController> m_inbox;
    std::function<void(const DesktopApprovalTask &task)> m_open;
    DesktopApplicantPicker m_pickApplicants;
    QList<SelectableUser> m_applicants;
    DesktopTimeScope m_scope;
    DesktopTimeScopeFilter *m_scopeFilter;
    DesktopButton *m_applicantButton = nullptr;
    QLabel *m_applicantCount = nullptr;
    DesktopTextFilter *m_node;
    DesktopTextFilter *m_flow;
    DesktopTextFilter *m_keyword;
    DesktopFilterActions *m_filterActions;
    DesktopApprovalTaskListFrame *m_frame;
};
