#pragma once

#include "features/approvals/pages/desktop_approval_comment_composer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopApprovalWorkflowTimeline;
class QVBoxLayout;

// The approval block under a business record's detail: the approval's workflow history and comments
// as the shared approval detail facade holds them, with a retry for each kind of failure. Every
// business detail that shows its approval embeds this one.
class DesktopApprovalSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalSection)

public:
    enum class State
    {
        Nothing,
        Loading,
        Failed,
        HistoryLoading,
        HistoryFailed,
        Timeline
    };

    // `reload` loads the section again for the record shown. An empty heading shows none: the
    // divider alone sets the approval apart.
    DesktopApprovalSection(DesktopApprovalDetailController *controller, std::function<void()> reload,
                           const QString &heading = QStringLiteral("流程"), QWidget *parent = nullptr);

    State state() const { return m_state; }
    // The timeline while the section shows one.
    DesktopApprovalWorkflowTimeline *timeline() const;
    // Where the comment composer picks and uploads files.
    void setComposerServices(DesktopApprovalCommentComposerServices services);
    // The label of the button that reads a failed workflow history again ("重试" unless set).
    void setHistoryRetryLabel(const QString &label);
    // The record the section stands for: the facade's state shows only while its current entry is
    // that record's, so a detail still held for another record never shows here.
    void setStandsFor(QString businessId, QString businessKey);
    // What the section says once its record's approval is read and there is none ("暂无审批上下文"),
    // for a host whose records may have none; until the record's approval is read it then shows
    // progress rather than nothing.
    void setNoApprovalText(const QString &text);

private:
    void sync();
    bool holdsOtherRecord() const;
    QWidget *buildBody();
    QWidget *buildFailure(const QString &text, std::function<void()> retry, const QString &name,
                          const QString &retryLabel);

    QPointer<DesktopApprovalDetailController> m_controller;
    std::function<void()> m_reload;
    DesktopApprovalCommentComposerServices m_composerServices;
    QString m_historyRetryLabel = QStringLiteral("重试");
    QString m_noApprovalText;
    std::optional<QString> m_businessId;
    QString m_businessKey;
    State m_state = State::Nothing;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<DesktopApprovalWorkflowTimeline> m_timeline;
};
