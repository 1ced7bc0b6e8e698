#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopApprovalDetailController;
class DesktopMessageController;
class QVBoxLayout;

// What the detail of the open notice reads of the shell.
struct DesktopNoticeDetailInputs
{
    QPointer<DesktopMessageController> messages;
    // The approval detail of the open notice when it leads to an approval or a business record the
    // user may see; none otherwise.
    std::function<DesktopApprovalDetailController *()> approvalDetail;
    // The approval panel over that detail.
    std::function<QWidget *(DesktopApprovalDetailController *detail)> buildApprovalPanel;
    // Opens the open notice again (the retry).
    std::function<void(const QString &noticeId)> reopen;
    // Whether "去审核" is offered for a worker member, and what it does.
    std::function<bool()> canAuditWorkers;
    std::function<void(const QString &memberId)> openWorkerNotice;
};

// The detail pane's content for the open notice: while it loads "正在加载通知详情"; with an approval
// detail its panel; otherwise the notice itself (error with retry, title, time, content, fields, and
// "去审核" for a worker entry). It follows the message controller and `refresh`.
class DesktopNoticeDetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNoticeDetailView)

public:
    enum class Mode
    {
        Loading,
        Approval,
        Notice,
    };

    explicit DesktopNoticeDetailView(DesktopNoticeDetailInputs inputs, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Shows the state anew; the shell calls it when the notice's approval detail came or went.
    void refresh();

private:
    void clear();
    void showLoading();
    void showApproval(DesktopApprovalDetailController *detail);
    void showNotice();

    DesktopNoticeDetailInputs m_inputs;
    QVBoxLayout *m_layout;
    Mode m_mode = Mode::Notice;
    QPointer<DesktopApprovalDetailController> m_shownDetail;
    // What the notice detail was last built from, so the list's own changes do not rebuild it.
    QString m_shownNotice;
    QWidget *m_content = nullptr;
};
