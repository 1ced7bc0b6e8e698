#pragma once

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_comment_composer.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopFlowLayout;
class DesktopPlainButton;

// An action a host hands to the approval views: the shell's completion after an accepted approval
// or rejection (it reloads the list), or its resubmission of a returned record.
using DesktopApprovalAsyncAction = std::function<QCoro::Task<void>()>;

struct DesktopApprovalActionBarInputs
{
    DesktopApprovalDetailController *facade = nullptr;
    // The task the host shows, or none for a business record's approval.
    std::optional<DesktopApprovalTask> task;
    // Offers "催办" for the task when given.
    const DesktopApprovalUrgeGateway *reminders = nullptr;
    DesktopApprovalAsyncAction onComplete;
    DesktopApprovalAsyncAction onResubmit;
    // The rich business content host: "修改并重提" without a task too.
    bool businessContent = false;
    // The thin line above the buttons.
    bool bordered = true;
    // Where the approve and reject dialog picks and uploads its files (the system's when empty).
    DesktopApprovalCommentComposerServices files;
    // The titles of the approve and reject dialogs and the toasts once accepted, where the host names
    // the record ("同意报销申请", "审批已同意"); the bar's own when empty.
    QString approveTitle = {};
    QString rejectTitle = {};
    QString approvedToast = {};
    QString rejectedToast = {};
    // The dialogs ask the opinion alone (DesktopApprovalActionDialogOptions::opinionOnly).
    bool opinionOnly = false;
};

// The approval actions the loaded detail and the task allow, right-aligned in a wrapping row:
// "催办", "修改并重提", "驳回" and "同意". It follows the facade by itself and keeps its buttons
// across updates; it shows nothing when no action applies. With a task, approving and rejecting act
// only while the facade still shows that task.
class DesktopApprovalActionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalActionBar)

public:
    explicit DesktopApprovalActionBar(DesktopApprovalActionBarInputs inputs, QWidget *parent = nullptr);

    // True while no button applies.
    bool isEmpty() const { return m_empty; }
    DesktopPlainButton *urgeButton() const { return m_urge; }
    DesktopButton *resubmitButton() const { return m_resubmit; }
    DesktopPlainButton *rejectButton() const { return m_reject; }
    DesktopButton *approveButton() const { return m_approve; }
    // The labels of the buttons shown, in order.
    QStringList shownLabels() const;

    // Reads the facade again; the bar calls it on every change of the facade.
    void refresh();

signals:
    // The bar went from showing nothing to showing buttons or back.
    void emptinessChanged(bool empty);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startUrge();
    void startAction(bool approve);
    static QCoro::Task<void> runUrge(QPointer<DesktopApprovalActionBar> self);
    static QCoro::Task<void> runAction(QPointer<DesktopApprovalActionBar> self, bool approve);

    DesktopApprovalActionBarInputs m_inputs;
    QPointer<DesktopApprovalDetailController> m_facade;
    bool m_empty = true;
    bool m_dialogOpen = false;
    DesktopFlowLayout *m_row;
    DesktopPlainButton *m_urge;
    DesktopButton *m_resubmit;
    DesktopPlainButton *m_reject;
    DesktopButton *m_approve;
};
