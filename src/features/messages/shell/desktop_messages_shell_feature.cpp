#include "features/messages/shell/desktop_messages_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "core/time/app_timer.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/desktop_features.h"
#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"
#include "platform/desktop_notification_service.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"

#include <QtCore/QTimer>

#include <chrono>

namespace {

const QString warningFeature = QStringLiteral("warning_notifications");

QString firstFilled(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QString();
}

} // namespace

DesktopIncomingAlert DesktopIncomingAlert::warning()
{
    return {warningPayload, QStringLiteral("收到新的预警通知"), QStringLiteral("预警通知有一条新消息"), true};
}

DesktopIncomingAlert DesktopIncomingAlert::forNotice(const DesktopMessageItem &item)
{
    DesktopIncomingAlert alert;
    alert.payload = item.id;
    alert.title = item.title.isEmpty() ? QStringLiteral("收到新消息") : item.title;
    alert.body = firstFilled({item.summary, item.statusText, item.typeLabel});
    if (alert.body.isEmpty()) {
        alert.body = QStringLiteral("工作通知有一条新消息");
    }
    return alert;
}

DesktopMessagesShellFeature::DesktopMessagesShellFeature(DesktopShellState &state)
    : m_state(&state)
{
    // Bound to the shell's scope: a reply for an earlier sign-in is refused.
    auto repository = std::make_shared<const WorkNoticeRepository>(
        WorkNoticeApi(ApiOperations::of(state.client(), state.scope())));
    // The notices' tasks are read in whatever scope is current when they open, as the message centre
    // serves the session rather than one scope.
    const TodoApi tasks(ApiOperations::of(state.client()), std::nullopt);
    ApprovalTaskDetailReader taskDetail = [tasks](QString taskId) {
        return tasks.getTaskDetail(std::move(taskId));
    };
    m_messages = new DesktopMessageController(repository, std::move(taskDetail), this);
    if (state.isAv()) {
        const QString code = state.callbacks().domainFeature(warningFeature);
        m_avWarnings = AvWarningNoticeRepository::scoped(
            state.callbacks().actionCheck(code, DesktopFeatureAction::delete_),
            state.callbacks().readCheck(code), state.scope(), SessionRegistryHolder::instance(),
            &state.client());
    }
    std::shared_ptr<const WorkNoticeRepository> warnings = m_avWarnings;
    m_unread = new DesktopMessageUnreadController(m_messages, warnings ? warnings : repository, this);
    connect(m_messages, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    connect(m_unread, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);

    // Once the shell is whole: a notification clicked before it existed is delivered at once.
    QPointer<DesktopMessagesShellFeature> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_disposing || !self->m_state) {
            return;
        }
        if (DesktopNotificationService *notifications = self->m_state->arguments().notifications) {
            self->m_handlerRegistered = true;
            notifications->setOnNoticeSelected(self, [self](const QString &payload) {
                if (self) {
                    self->handleNotificationSelected(payload);
                }
            });
        }
    });
}

DesktopMessagesShellFeature::~DesktopMessagesShellFeature()
{
    shellDisposing();
    dispose();
}

void DesktopMessagesShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopMessagesShellFeature>(
        QStringLiteral("messages"), DesktopFeatureRanks::messages.creation,
        DesktopFeatureRanks::messages.release);
}

bool DesktopMessagesShellFeature::current() const
{
    return !m_disposing && m_state && m_state->isCurrent();
}

bool DesktopMessagesShellFeature::warningsEnterable() const
{
    return current() &&
           m_state->navigation()->canEnterFeature(m_state->callbacks().domainFeature(warningFeature));
}

bool DesktopMessagesShellFeature::pollRunning() const
{
    return m_pollTimer && m_pollTimer->isActive();
}

void DesktopMessagesShellFeature::shellDisposing()
{
    if (m_disposing) {
        return;
    }
    // The notification service and the window let go first, then the timers stop.
    m_disposing = true;
    if (m_handlerRegistered && m_state) {
        if (DesktopNotificationService *notifications = m_state->arguments().notifications) {
            notifications->clearOnNoticeSelected(this);
        }
    }
    m_handlerRegistered = false;
    if (m_pollTimer) {
        m_pollTimer->stop();
    }
    if (m_alertTimer) {
        m_alertTimer->stop();
    }
}

void DesktopMessagesShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    shellDisposing();
    m_disposed = true;
    // The counter follows the message controller, so it goes first.
    disconnect(m_unread, nullptr, nullptr, nullptr);
    m_unread->dispose();
    disconnect(m_messages, nullptr, nullptr, nullptr);
    m_messages->dispose();
}

void DesktopMessagesShellFeature::accessChanged()
{
    if (current()) {
        m_unread->setWarningAccess(warningsEnterable());
    }
}

std::optional<int> DesktopMessagesShellFeature::entryBadgeCount(const QString &entryId) const
{
    if (m_disposed || entryId != DesktopSidebar::messagesEntryId) {
        return std::nullopt;
    }
    return int(m_unread->totalCount());
}

void DesktopMessagesShellFeature::firstLoadsStarted()
{
    ignoringFailure(startMessageUpdates(QPointer<DesktopMessagesShellFeature>(this)));
}

QCoro::Task<void> DesktopMessagesShellFeature::startMessageUpdates(QPointer<DesktopMessagesShellFeature> self)
{
    // Whatever the first load lists counts as seen, so nothing present at start is announced.
    try {
        co_await self->m_messages->load();
    } catch (...) {
        // The poll still starts; its first check takes the baseline.
    }
    if (!self || !self->current()) {
        co_return;
    }
    self->m_pollTimer = AppTimers::create();
    self->m_pollTimer->start(std::chrono::seconds(pollSeconds), true, [self] {
        if (self) {
            ignoringFailure(self->checkMessages());
        }
    });
}

QCoro::Task<void> DesktopMessagesShellFeature::checkMessages()
{
    if (!current()) {
        co_return;
    }
    QPointer<DesktopMessagesShellFeature> self(this);
    QCoro::Task<void> work = checkWorkMessages(self);
    QCoro::Task<void> warnings = checkWarningMessages(self);
    co_await std::move(work);
    co_await std::move(warnings);
}

QCoro::Task<void> DesktopMessagesShellFeature::checkWorkMessages(QPointer<DesktopMessagesShellFeature> self)
{
    QList<DesktopMessageItem> fresh;
    try {
        fresh = co_await self->m_messages->checkForNewMessages();
    } catch (...) {
        // The next poll tries again.
        co_return;
    }
    if (!self || !self->current() || fresh.isEmpty()) {
        co_return;
    }
    // A burst of notices never floods the user: the first one speaks for the poll.
    self->queueIncomingMessage(DesktopIncomingAlert::forNotice(fresh.first()));
}

QCoro::Task<void>
DesktopMessagesShellFeature::checkWarningMessages(QPointer<DesktopMessagesShellFeature> self)
{
    bool rose = false;
    try {
        rose = co_await self->m_unread->refreshWarning();
    } catch (...) {
        rose = false;
    }
    if (self && self->current() && rose) {
        self->queueIncomingMessage(DesktopIncomingAlert::warning());
    }
}

void DesktopMessagesShellFeature::queueIncomingMessage(const DesktopIncomingAlert &alert)
{
    if (!current()) {
        return;
    }
    if (m_alertTimer) {
        m_alertTimer->stop();
    }
    m_alert = alert;
    m_state->featureChanged();
    if (!m_state->windowFocused()) {
        // The banner waits for the focus; the desktop tells the user meanwhile.
        if (DesktopNotificationService *notifications = m_state->arguments().notifications) {
            notifications->showNewMessage(alert.title, alert.body, alert.payload);
        }
        return;
    }
    startBannerTimer();
}

void DesktopMessagesShellFeature::startBannerTimer()
{
    if (!m_alertTimer) {
        m_alertTimer = AppTimers::create();
    }
    QPointer<DesktopMessagesShellFeature> self(this);
    m_alertTimer->start(std::chrono::seconds(bannerSeconds), false, [self] {
        if (self && self->current() && self->m_alert) {
            self->m_alert.reset();
            self->m_state->featureChanged();
        }
    });
}

void DesktopMessagesShellFeature::windowFocusChanged(bool focused)
{
    if (!current() || !focused) {
        return;
    }
    if (m_alert) {
        // Seven seconds from the moment the user is back.
        startBannerTimer();
        m_state->featureChanged();
    }
    ignoringFailure(checkMessages());
}

std::optional<DesktopShellBanner> DesktopMessagesShellFeature::banner() const
{
    if (m_disposing || !m_alert) {
        return std::nullopt;
    }
    QPointer<DesktopMessagesShellFeature> self(const_cast<DesktopMessagesShellFeature *>(this));
    const DesktopIncomingAlert alert = *m_alert;
    DesktopShellBanner shown;
    shown.title = alert.title;
    shown.body = alert.body;
    shown.open = [self, alert] {
        if (!self) {
            return;
        }
        if (alert.isWarning) {
            self->openWarningNotifications();
        } else {
            self->openMessage(alert.payload);
        }
    };
    shown.close = [self] {
        if (self) {
            self->closeBanner();
        }
    };
    return shown;
}

void DesktopMessagesShellFeature::closeBanner()
{
    if (m_alert) {
        m_alert.reset();
        if (m_state) {
            m_state->featureChanged();
        }
    }
}

void DesktopMessagesShellFeature::openMessage(const QString &noticeId)
{
    if (!current()) {
        return;
    }
    m_state->openMessages();
    ignoringFailure(m_messages->openNotice(noticeId));
}

void DesktopMessagesShellFeature::openWarningNotifications()
{
    if (!warningsEnterable()) {
        return;
    }
    ++m_warningOpenSerial;
    m_state->featureChanged();
    m_state->openMessages();
}

void DesktopMessagesShellFeature::handleNotificationSelected(const QString &payload)
{
    if (!current()) {
        return;
    }
    if (payload == DesktopIncomingAlert::warningPayload) {
        openWarningNotifications();
    } else {
        openMessage(payload);
    }
}
