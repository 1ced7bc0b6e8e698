#pragma once

#include "features/approvals/pages/desktop_approval_detail_panel.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopDetailDialog;
class DesktopModalRoute;
class QLabel;
class QScrollArea;

// The resubmit callback of the shell: true when it opened (or switched to) the resubmission form.
using DesktopApprovalResubmitCallback = std::function<QCoro::Task<bool>()>;

struct DesktopApprovalTaskDetailDialogInputs
{
    DesktopApprovalTask task;
    DesktopApprovalDetailController *facade = nullptr;
    // The inbox's urge gateway, for the footer's "催办".
    const DesktopApprovalUrgeGateway *reminders = nullptr;
    // Selects the task through the shell, which loads it into the facade.
    DesktopApprovalAsyncAction load;
    // The shell's action-completed callback (it reloads the list).
    DesktopApprovalAsyncAction onActionCompleted;
    DesktopApprovalResubmitCallback onResubmit;
    // Where the body starts, and what it reports on every scroll once it stands there.
    double initialScrollOffset = 0;
    std::function<void(double offset)> onScrolled;
    // Go straight on to edit and resubmit once the detail has loaded.
    bool startEdit = false;
    // The lists "wait", "done" and "copy": the reviewer's arrangement and the footer's "评论".
    bool reviewer = true;
    // Where the comment composer and the approve and reject dialog pick and upload files.
    DesktopApprovalCommentComposerServices files;
};

// The dialog in which the approval workspace shows a task of any of its lists: titled with the task's
// business type and " - 审批查看", its body the detail panel and its footer the comment button and the
// actions. It loads the task after its first frame, closes itself after an accepted approval or
// rejection and once the shell opened the resubmission form, and cannot be closed while that form is
// being prepared. This widget is the body inside the kit's detail dialog (frame()).
class DesktopApprovalTaskDetailDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskDetailDialog)

public:
    using Inputs = DesktopApprovalTaskDetailDialogInputs;

    static constexpr int dialogWidth = 980;
    static constexpr int dialogHeight = 720;

    // The detail dialog holding a new task dialog; the route is closed without a result.
    static DesktopDetailDialog *build(DesktopModalRoute *route, Inputs inputs);
    // Shows the dialog over the context's window and completes when it has closed.
    static QCoro::Task<void> show(QWidget *context, Inputs inputs);

    static QString titleOf(const DesktopApprovalTask &task);

    bool isLoading() const { return m_loading; }
    bool isPreparingEdit() const { return m_preparingEdit; }
    bool isClosing() const { return m_closing; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool editAttempted() const { return m_editAttempted; }
    const std::optional<QString> &notice() const { return m_notice; }
    DesktopDetailDialog *frame() const { return m_frame; }
    DesktopApprovalDetailPanel *panel() const { return m_panel; }
    DesktopButton *commentButton() const { return m_comment; }
    DesktopApprovalActionBar *footerActions() const { return m_actions; }
    QScrollArea *scrollArea() const;

    // The close icon and Escape.
    void requestClose();
    // "修改并重提", and the edit that startEdit asks for.
    void resubmit();

private:
    DesktopApprovalTaskDetailDialog(DesktopModalRoute *route, Inputs inputs, DesktopDetailDialog *frame);

    bool isOpen() const;
    void sync();
    void attemptEdit();
    void retry();
    void startComment();
    void followScroll();
    static QCoro::Task<void> runLoad(QPointer<DesktopApprovalTaskDetailDialog> self);
    static QCoro::Task<void> runRetry(QPointer<DesktopApprovalTaskDetailDialog> self);
    static QCoro::Task<void> runResubmit(QPointer<DesktopApprovalTaskDetailDialog> self);
    static QCoro::Task<void> runComplete(QPointer<DesktopApprovalTaskDetailDialog> self);
    static QCoro::Task<void> runComment(QPointer<DesktopApprovalTaskDetailDialog> self);

    QPointer<DesktopModalRoute> m_route;
    Inputs m_inputs;
    QPointer<DesktopApprovalDetailController> m_facade;
    bool m_loading = true;
    bool m_preparingEdit = false;
    bool m_closing = false;
    std::optional<QString> m_loadError;
    bool m_editAttempted = false;
    std::optional<QString> m_notice;
    bool m_commenting = false;
    bool m_scrollRestored = false;

    DesktopDetailDialog *m_frame;
    QLabel *m_noticeLabel;
    DesktopApprovalDetailPanel *m_panel;
    QWidget *m_footer;
    DesktopButton *m_comment;
    DesktopApprovalActionBar *m_actions;
    QLabel *m_preparing;
};
