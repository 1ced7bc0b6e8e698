#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class AppTimer;
class AvWarningNoticeRepository;
class DesktopApprovalDetailController;
class DesktopNoticeDetailView;
class DesktopWarningController;
class DesktopWorkerMemberAudit;
class WorkNoticeRepository;
struct DesktopMessageWorkspaceInputs;
class DesktopMessageController;
class DesktopMessageUnreadController;
class DesktopShellState;
struct DesktopMessageItem;

// An announcement of the message poll: a new work notice, or a rise of the warnings.
struct DesktopIncomingAlert
{
    // The notice id, or `warningPayload` for the warnings; also the desktop notification's payload.
    QString payload;
    QString title;
    QString body;
    bool isWarning = false;

    static inline const QString warningPayload = QStringLiteral("desktop-message-channel:warning");
    static DesktopIncomingAlert warning();
    static DesktopIncomingAlert forNotice(const DesktopMessageItem &item);

    friend bool operator==(const DesktopIncomingAlert &, const DesktopIncomingAlert &) = default;
};

// The messages of one shell: the work notices and the unread counter behind the bell and the
// messages item, and the poll that announces new notices and warnings, as a banner while the window
// has the focus and as a desktop notification while it has not.
class DesktopMessagesShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessagesShellFeature)

public:
    static constexpr int pollSeconds = 30;
    static constexpr int bannerSeconds = 7;

    explicit DesktopMessagesShellFeature(DesktopShellState &state);
    ~DesktopMessagesShellFeature() override;

    static void registerModule();

    void dispose() override;
    void accessChanged() override;
    std::optional<int> entryBadgeCount(const QString &entryId) const override;
    void firstLoadsStarted() override;
    void windowFocusChanged(bool focused) override;
    void shellDisposing() override;
    std::optional<DesktopShellBanner> banner() const override;
    // A submission in the open notice's detail keeps the message centre open.
    bool isTabBusy(const QString &tabId) const override;
    void beforeTabsClose(const QStringList &tabIds) override;

    DesktopMessageController *messages() const { return m_messages; }
    DesktopMessageUnreadController *unread() const { return m_unread; }
    // The av domain's warnings; none in a factory shell.
    std::shared_ptr<AvWarningNoticeRepository> avWarnings() const { return m_avWarnings; }
    const std::optional<DesktopIncomingAlert> &incomingAlert() const { return m_alert; }
    // Counts the openings of the warnings, so the message centre can switch to them.
    int warningOpenSerial() const { return m_warningOpenSerial; }
    bool pollRunning() const;

    // One poll: new work notices and a rise of the warnings, checked together.
    QCoro::Task<void> checkMessages();
    void queueIncomingMessage(const DesktopIncomingAlert &alert);
    // The message centre on the notice; a notice that leads to an approval or a business record the
    // user may see gets its approval detail.
    QCoro::Task<void> openMessage(QString noticeId);
    void closeMessageDetail();
    // An approval action, a comment, an inline action or a resubmission of the open notice runs.
    bool messageDetailBusy() const;
    // The detail pane's content for the open notice.
    QWidget *buildMessageDetail();
    // After an approval taken inside a notice: the approval lists, then (for the panel) the pending
    // notices, then the notice itself show the new state.
    QCoro::Task<void> completeEmbeddedNoticeAction(bool refreshPending);
    // A worker's entry notice: the audit tab of that member when the user may audit and the member is
    // found, else the message centre.
    QCoro::Task<void> openWorkerNotice(QString memberId, quint64 generation);
    // The factory warning page's way to the list a warning concerns.
    void openWarningFeature(const QString &featureCode);
    // Warnings were read or deleted: the counts are read again.
    void warningsRead();
    DesktopApprovalDetailController *messageDetail() const { return m_messageDetail; }
    // The av shell's shared warning list; none in a factory shell.
    DesktopWarningController *avWarningController() const { return m_avWarningController; }
    // What the message centre shows now.
    DesktopMessageWorkspaceInputs workspaceInputs();
    // The warnings of the message centre, when the user may enter them.
    void openWarningNotifications();
    void closeBanner();
    // A click on a desktop notification.
    void handleNotificationSelected(const QString &payload);

private:
    bool current() const;
    bool warningsEnterable() const;
    bool isCurrentMessageOpen(quint64 generation) const;
    void disposeMessageDetail();
    DesktopApprovalDetailController *buildApprovalDetail();
    static QCoro::Task<void> resubmitNotice(QPointer<DesktopMessagesShellFeature> self,
                                            QPointer<QWidget> context);
    void startBannerTimer();
    static QCoro::Task<void> startMessageUpdates(QPointer<DesktopMessagesShellFeature> self);
    static QCoro::Task<void> checkWorkMessages(QPointer<DesktopMessagesShellFeature> self);
    static QCoro::Task<void> checkWarningMessages(QPointer<DesktopMessagesShellFeature> self);

    QPointer<DesktopShellState> m_state;
    DesktopMessageController *m_messages = nullptr;
    DesktopMessageUnreadController *m_unread = nullptr;
    std::shared_ptr<AvWarningNoticeRepository> m_avWarnings;
    // The notices and factory warnings, read through the shell's client in its scope.
    std::shared_ptr<const WorkNoticeRepository> m_repository;
    DesktopWarningController *m_avWarningController = nullptr;
    DesktopApprovalDetailController *m_messageDetail = nullptr;
    QPointer<DesktopNoticeDetailView> m_detailView;
    quint64 m_messageOpenGeneration = 0;
    // The member audits of worker-notice tabs, by tab id.
    QHash<QString, DesktopWorkerMemberAudit *> m_noticeWorkerAudits;
    bool m_noticeResubmitBusy = false;
    std::unique_ptr<AppTimer> m_pollTimer;
    std::unique_ptr<AppTimer> m_alertTimer;
    std::optional<DesktopIncomingAlert> m_alert;
    int m_warningOpenSerial = 0;
    bool m_handlerRegistered = false;
    bool m_disposing = false;
    bool m_disposed = false;
};
