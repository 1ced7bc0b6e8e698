/*
 * Ties the message centre to the shell: it builds the notice and warning controllers, supplies the
 * pages, polls for news and runs the detail of the open notice. After the first load a timer
 * drives checkMessages(), and what it finds becomes one pending alert, shown as a banner or, while
 * the window lacks focus, as a desktop notification too. Opening a notice raises a generation
 * number, which lets a coroutine resuming after a wait see that it has been overtaken. Shutdown
 * has two stages: shellDisposing() makes current() false and stops the timers, then dispose()
 * releases the controllers.
 */
#include "features/messages/shell/desktop_messages_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/dict_cache.h"
#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/session/session_registry.h"
#include "core/time/app_timer.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_detail_panel.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/desktop_feature_ranks.h"
#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"
#include "features/messages/desktop_warning_controller.h"
#include "features/messages/pages/desktop_message_workspace.h"
#include "features/messages/pages/desktop_notice_detail_view.h"
#include "features/messages/pages/desktop_warning_page.h"
#include "platform/desktop_notification_service.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_sidebar.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_navigation_entry.h"
#include "shell/worker_console/desktop_worker_member_audit.h"

#include <QtCore/QTimer>

#include <chrono>

namespace {

// Passed through the shell's domainFeature callback before use, so the code that is checked can
// differ from this one.
const QString warningFeature = QStringLiteral("warning_notifications");
const QString messagesTabId = QStringLiteral("desktop_messages");
const QString approvalsFeature = QStringLiteral("todo_wait");
const QString workerAuditFeature = QStringLiteral("worker_member_audit");

// A finished task for callbacks that must return one even when the feature is gone.
QCoro::Task<void> nothingLeft()
{
    co_return;
}

// Returns the first text that is more than blanks, trimmed: from "", "  " and " a " it gives "a".
// The result is empty when none qualifies, and the caller supplies its own fallback.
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
    // The notice id travels as the payload, so a clicked notification can open this very notice.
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
    // The reader holds its own copy of the api, as it is called long after the constructor has
    // returned.
    ApprovalTaskDetailReader taskDetail = [tasks](QString taskId) {
        return tasks.getTaskDetail(std::move(taskId));
    };
    m_repository = repository;
    m_messages = new DesktopMessageController(repository, std::move(taskDetail), this);
    if (state.isAv()) {
        const QString code = state.callbacks().domainFeature(warningFeature);
        m_avWarnings = AvWarningNoticeRepository::scoped(
            state.callbacks().actionCheck(code, DesktopFeatureAction::delete_),
            state.callbacks().readCheck(code), state.scope(), SessionRegistryHolder::instance(),
            &state.client());
    }
    if (m_avWarnings) {
        const QString code = state.callbacks().domainFeature(warningFeature);
        m_avWarningController = new DesktopWarningController(
            DesktopWarningController::avOptions(
                m_avWarnings, state.callbacks().readCheck(code),
                state.callbacks().actionCheck(code, DesktopFeatureAction::delete_)),
            this);
    }
    // Stays null outside av, and the counter then reads its warnings through the notice
    // repository. Both types fit one pointer, so the counter needs no separate case.
    std::shared_ptr<const WorkNoticeRepository> warnings = m_avWarnings;
    m_unread = new DesktopMessageUnreadController(m_messages, warnings ? warnings : repository, this);
    // The shell hears of changes only through featureChanged, so both controllers are forwarded to
    // it.
    connect(m_messages, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    connect(m_unread, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);

    // Once the shell is whole: a notification clicked before it existed is delivered at once.
    QPointer<DesktopMessagesShellFeature> self(this);
    QTimer::singleShot(0, this, [self] {
        // The shell may have begun to close before the event loop reaches this call.
        if (!self || self->m_disposing || !self->m_state) {
            return;
        }
        if (DesktopNotificationService *notifications = self->m_state->arguments().notifications) {
            // Remembered so that shellDisposing() removes the handler only if one was set.
            self->m_handlerRegistered = true;
            notifications->setOnNoticeSelected(self, [self](const QString &payload) {
                if (self) {
                    self->handleNotificationSelected(payload);
                }
            });
        }
    });
}

// Both steps return early once done, so destroying a feature that was already released repeats
// nothing.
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

    // The message centre fills the host.
    DesktopDestinationPageFactory centre;
    centre.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        // Looked up on each request rather than captured, because the factory is registered once
        // while the feature belongs to one shell state.
        auto *feature = request.state ? request.state->feature<DesktopMessagesShellFeature>() : nullptr;
        return feature ? new DesktopMessageWorkspace(feature->workspaceInputs()) : nullptr;
    };
    // Hands an existing page the current inputs; this is how a raised warning request number
    // reaches a workspace that is already built.
    centre.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        auto *feature = request.state ? request.state->feature<DesktopMessagesShellFeature>() : nullptr;
        if (auto *page = qobject_cast<DesktopMessageWorkspace *>(widget); page && feature) {
            page->setInputs(feature->workspaceInputs());
        }
    };
    centre.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::messages, std::move(centre));

    // The warnings as their own destination: the factory page makes its own list, the av one shares
    // the shell's.
    DesktopDestinationPageFactory warnings;
    warnings.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopMessagesShellFeature>() : nullptr;
        if (!feature) {
            return nullptr;
        }
        DesktopWarningPageInputs inputs;
        inputs.warningController = feature->avWarningController();
        inputs.repository = feature->m_repository;
        QPointer<DesktopMessagesShellFeature> self(feature);
        inputs.onWarningsRead = [self] {
            if (self) {
                self->warningsRead();
            }
        };
        if (!request.state->isAv()) {
            inputs.onOpenFeature = [self](const QString &code) {
                if (self) {
                    self->openWarningFeature(code);
                }
            };
        }
        QPointer<DesktopShellState> shell = request.state;
        // The page may ask after the shell has let go of its state, so the pointer and the
        // disposed flag are tested before the navigation is used; the answer is then no.
        inputs.canEnterFeature = [shell](const QString &code) {
            return shell && !shell->isDisposed() && shell->navigation()->canEnterFeature(code);
        };
        return new DesktopWarningPage(std::move(inputs));
    };
    warnings.avCounterparts = {QStringLiteral("av_warning_notifications")};
    DesktopDestinationPages::registerPage(DesktopDestination::warningNotifications, std::move(warnings));
}

// The gate for nearly all work here. Anything that has waited must ask again before touching
// m_state, since the shell may have closed or moved to another sign-in meanwhile.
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

// First stage of the shutdown. Setting the flag before anything else makes current() false, so
// suspended coroutines stop at their next check; the controllers stay usable until dispose().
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
    // Makes sure the first stage has run, whichever way the release was reached.
    shellDisposing();
    m_disposed = true;
    if (m_avWarningController) {
        m_avWarningController->dispose();
    }
    // The counter follows the message controller, so it goes first.
    disconnect(m_unread, nullptr, nullptr, nullptr);
    m_unread->dispose();
    disconnect(m_messages, nullptr, nullptr, nullptr);
    disposeMessageDetail();
    for (DesktopWorkerMemberAudit *audit : std::as_const(m_noticeWorkerAudits)) {
        disconnect(audit, nullptr, nullptr, nullptr);
        audit->dispose();
    }
    m_noticeWorkerAudits.clear();
    m_messages->dispose();
}

// The counter keeps the access it was last told, so a change of rights must be pushed into it
// here.
void DesktopMessagesShellFeature::accessChanged()
{
    if (current()) {
        m_unread->setWarningAccess(warningsEnterable());
        if (m_avWarningController) {
            m_avWarningController->refreshAccess();
        }
    }
}

std::optional<int> DesktopMessagesShellFeature::entryBadgeCount(const QString &entryId) const
{
    // No value means this feature has no badge for the entry, which differs from a count of zero.
    if (m_disposed || entryId != DesktopSidebar::messagesEntryId) {
        return std::nullopt;
    }
    return int(m_unread->totalCount());
}

void DesktopMessagesShellFeature::firstLoadsStarted()
{
    ignoringFailure(startMessageUpdates(QPointer<DesktopMessagesShellFeature>(this)));
}

// Static with a guarded pointer, because the feature may be destroyed during the first load. The
// poll timer is created only afterwards, so no check can overlap that load.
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
    // QCoro tasks start when they are created, so both checks are under way before the first is
    // awaited. Each handles its own failures, so a failed notice check does not keep the warnings
    // from being awaited.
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
    // The pointer comes first: the other tests would read through a destroyed feature.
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
    // When one poll brings both a notice and a warning, whichever is queued later replaces the
    // other.
    if (self && self->current() && rose) {
        self->queueIncomingMessage(DesktopIncomingAlert::warning());
    }
}

// Holds one alert at a time: a newer one overwrites it, with no queue behind it despite the name.
void DesktopMessagesShellFeature::queueIncomingMessage(const DesktopIncomingAlert &alert)
{
    if (!current()) {
        return;
    }
    if (m_alertTimer) {
        // Otherwise the previous alert's timer would take the new one down early: with two seconds
        // left on it, the new banner would last only two seconds.
        m_alertTimer->stop();
    }
    m_alert = alert;
    m_state->featureChanged();
    if (!m_state->windowFocused()) {
        // The banner waits for the focus; the desktop tells the user meanwhile.
        if (DesktopNotificationService *notifications = m_state->arguments().notifications) {
            notifications->showNewMessage(alert.title, alert.body, alert.payload);
        }
        // No timer is started here. The alert stays pending until windowFocusChanged() starts its
        // countdown.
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
        // The user may already have closed the banner, in which case there is nothing to clear or
        // announce.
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
    // Checks at once on return instead of leaving the user to wait for the next poll.
    ignoringFailure(checkMessages());
}

std::optional<DesktopShellBanner> DesktopMessagesShellFeature::banner() const
{
    if (m_disposing || !m_alert) {
        return std::nullopt;
    }
    // The method is const, but the banner's buttons act on the feature later, hence the cast.
    QPointer<DesktopMessagesShellFeature> self(const_cast<DesktopMessagesShellFeature *>(this));
    // Copied into the open callback, so a click opens the alert that was on screen even if another
    // has replaced m_alert since.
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
            ignoringFailure(self->openMessage(alert.payload));
        }
    };
    shown.close = [self] {
        if (self) {
            self->closeBanner();
        }
    };
    return shown;
}

// A timer still running is left alone: its callback finds no alert, and a newer alert stops it in
// queueIncomingMessage().
void DesktopMessagesShellFeature::closeBanner()
{
    if (m_alert) {
        m_alert.reset();
        if (m_state) {
            m_state->featureChanged();
        }
    }
}

// True while no later open or close has overtaken the one that was given this number.
bool DesktopMessagesShellFeature::isCurrentMessageOpen(quint64 generation) const
{
    return current() && m_messageOpenGeneration == generation;
}

// Opens a notice in two steps: the message controller opens it first, then an approval detail is
// added if the notice leads to one and the user may enter approvals. A busy detail refuses the
// switch, so a running submission keeps its notice.
QCoro::Task<void> DesktopMessagesShellFeature::openMessage(QString noticeId)
{
    if (!current() || messageDetailBusy()) {
        co_return;
    }
    QPointer<DesktopMessagesShellFeature> self(this);
    // If notice A takes number 4 and notice B takes 5 while A is still loading, A resumes, finds 5
    // and leaves B's detail alone.
    const quint64 generation = ++m_messageOpenGeneration;
    // Released before the wait, so the previous notice's approval detail is not shown under the
    // new one.
    disposeMessageDetail();
    m_state->openMessages();
    const std::optional<WorkNoticeDetailTarget> target = co_await m_messages->openNotice(std::move(noticeId));
    if (!self || !self->isCurrentMessageOpen(generation) || !target) {
        co_return;
    }
    const std::optional<ApprovalDetailEntry> entry = workNoticeDetailEntry(*target);
    if (!entry || !self->m_state->navigation()->canEnterFeature(approvalsFeature)) {
        // The plain notice detail.
        co_return;
    }
    // Installed before it is loaded, so the connection below already reports the changes made
    // while loading.
    self->m_messageDetail = self->buildApprovalDetail();
    if (!self->m_messageDetail) {
        co_return;
    }
    connect(self->m_messageDetail, &ChangeNotifier::changed, self->m_state.data(),
            &DesktopShellState::featureChanged);
    // The view asks for the detail through its approvalDetail callback, which returns the new one
    // from here on.
    if (self->m_detailView) {
        self->m_detailView->refresh();
    }
    self->m_state->featureChanged();
    QPointer<DesktopApprovalDetailController> detail = self->m_messageDetail;
    co_await detail->loadBusinessEntry(*entry);
}

DesktopApprovalDetailController *DesktopMessagesShellFeature::buildApprovalDetail()
{
    // A detail of its own, so the approval lists' detail is left as it is.
    auto *approvals = m_state->feature<DesktopApprovalsShellFeature>();
    // Parented to this feature; null when the shell has no approvals feature, and the notice then
    // keeps its plain detail.
    return approvals ? approvals->buildApprovalDetail(this) : nullptr;
}

void DesktopMessagesShellFeature::disposeMessageDetail()
{
    if (!m_messageDetail) {
        return;
    }
    DesktopApprovalDetailController *detail = m_messageDetail;
    // Cleared before the view refreshes, so the view finds no detail and can drop its panel before
    // the controller is disposed.
    m_messageDetail = nullptr;
    disconnect(detail, nullptr, nullptr, nullptr);
    if (m_detailView) {
        m_detailView->refresh();
    }
    detail->dispose();
    // Deferred, because a call from the controller itself may still be on the stack.
    detail->deleteLater();
}

void DesktopMessagesShellFeature::closeMessageDetail()
{
    if (!current() || messageDetailBusy()) {
        return;
    }
    // Overtakes an open that is still waiting, which would otherwise attach its detail after the
    // close.
    ++m_messageOpenGeneration;
    disposeMessageDetail();
    m_messages->closeNotice();
}

// True while a resubmission, an approval action, a comment or the open notice's own action is
// being sent. Opening another notice and closing the pane are refused meanwhile.
bool DesktopMessagesShellFeature::messageDetailBusy() const
{
    if (m_noticeResubmitBusy) {
        return true;
    }
    if (m_messageDetail &&
        (m_messageDetail->actions().isSubmitting() || m_messageDetail->comments().isSubmitting())) {
        return true;
    }
    const std::optional<QString> &open = m_messages->openNoticeId();
    return open && m_messages->isSubmitting(*open);
}

bool DesktopMessagesShellFeature::isTabBusy(const QString &tabId) const
{
    return !m_disposed && tabId == messagesTabId && messageDetailBusy();
}

void DesktopMessagesShellFeature::beforeTabsClose(const QStringList &tabIds)
{
    for (const QString &tabId : tabIds) {
        // take() also removes the audit from the map and gives null for a tab without one, so
        // other tabs pass through untouched.
        if (DesktopWorkerMemberAudit *audit = m_noticeWorkerAudits.take(tabId)) {
            disconnect(audit, nullptr, nullptr, nullptr);
            audit->dispose();
            audit->deleteLater();
        }
    }
    if (!m_disposed && tabIds.contains(messagesTabId)) {
        // Does the work of closeMessageDetail() without its busy test; isTabBusy() is where a
        // running submission is reported for this tab.
        ++m_messageOpenGeneration;
        disposeMessageDetail();
        m_messages->closeNotice();
    }
}

QWidget *DesktopMessagesShellFeature::buildMessageDetail()
{
    DesktopNoticeDetailInputs inputs;
    inputs.messages = m_messages;
    QPointer<DesktopMessagesShellFeature> self(this);
    // Evaluated at each call, so the view sees a detail that is replaced or removed, and loses it
    // when the right to enter approvals goes.
    inputs.approvalDetail = [self]() -> DesktopApprovalDetailController * {
        if (!self || !self->m_state || self->m_disposed ||
            !self->m_state->navigation()->canEnterFeature(approvalsFeature)) {
            return nullptr;
        }
        return self->m_messageDetail;
    };
    inputs.buildApprovalPanel = [self](DesktopApprovalDetailController *detail) -> QWidget * {
        DesktopApprovalDetailPanelInputs panel;
        panel.facade = detail;
        panel.businessContent = true;
        panel.onComplete = [self]() -> QCoro::Task<void> {
            return self ? self->completeEmbeddedNoticeAction(true) : nothingLeft();
        };
        // The panel is where the resubmission's refusals show; it exists only once made.
        auto context = std::make_shared<QPointer<QWidget>>();
        // The lambda and the code below share one holder, so the widget stored after construction
        // is visible when the button is pressed. It holds a guarded pointer that owns nothing, so
        // the panel is not kept alive by its own callback.
        panel.onResubmit = [self, context]() -> QCoro::Task<void> { return resubmitNotice(self, *context); };
        auto *widget = new DesktopApprovalDetailPanel(std::move(panel));
        *context = widget;
        return widget;
    };
    inputs.reopen = [self](const QString &noticeId) {
        if (self) {
            ignoringFailure(self->openMessage(noticeId));
        }
    };
    inputs.canAuditWorkers = [self] {
        return self && self->current() &&
               self->m_state->navigation()->canPerformFeatureAction(workerAuditFeature,
                                                                    DesktopFeatureAction::audit);
    };
    inputs.openWorkerNotice = [self](const QString &memberId) {
        if (self) {
            // Takes the generation at the moment of the click, so the audit is dropped if the user
            // has moved to another notice by the time it is ready.
            ignoringFailure(self->openWorkerNotice(memberId, self->m_messageOpenGeneration));
        }
    };
    auto *view = new DesktopNoticeDetailView(std::move(inputs));
    // Only the view built last is tracked, and refreshes go to that one.
    m_detailView = view;
    return view;
}

// Follows up an approval or rejection in a fixed order: the approvals feature updates first, then
// the notice list, and last the open notice is loaded again. Each wait may outlast the shell,
// hence the repeated checks.
QCoro::Task<void> DesktopMessagesShellFeature::completeEmbeddedNoticeAction(bool refreshPending)
{
    if (!current()) {
        co_return;
    }
    QPointer<DesktopMessagesShellFeature> self(this);
    // Copied before the waits, to be compared with whatever is open afterwards.
    const std::optional<QString> open = m_messages->openNoticeId();
    if (DesktopApprovalsShellFeature *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        co_await approvals->completeApprovalAction();
    }
    if (!self || !self->current()) {
        co_return;
    }
    // Cards pass false and the embedded panel passes true. Even then the list is read again only
    // under the pending filter; under another filter it stays as it is.
    if (refreshPending && self->m_messages->filter() == WorkNoticeFilter::pending) {
        co_await self->m_messages->refresh();
        if (!self || !self->current()) {
            co_return;
        }
    }
    // Skipped when the user has opened another notice or closed this one during the waits.
    if (open && self->m_messages->openNoticeId() == open) {
        co_await self->openMessage(*open);
    }
}

QCoro::Task<void> DesktopMessagesShellFeature::resubmitNotice(QPointer<DesktopMessagesShellFeature> self,
                                                              QPointer<QWidget> context)
{
    if (!self || self->messageDetailBusy() || !self->m_messageDetail) {
        co_return;
    }
    DesktopApprovalsShellFeature *approvals = self->m_state->feature<DesktopApprovalsShellFeature>();
    if (!approvals) {
        co_return;
    }
    // Makes messageDetailBusy() true, so a second press is refused and the detail cannot be
    // replaced while the approvals feature works on it.
    self->m_noticeResubmitBusy = true;
    std::exception_ptr failure;
    try {
        co_await approvals->prepareResubmit(self->m_messageDetail, context);
    } catch (...) {
        // Kept rather than passed on directly, so the busy flag is cleared on failure as well;
        // left set, it would block opening and closing notices for good.
        failure = std::current_exception();
    }
    if (self) {
        self->m_noticeResubmitBusy = false;
    }
    if (failure) {
        // Passed on to the caller, the panel's resubmit callback.
        std::rethrow_exception(failure);
    }
}

// Opens the audit of one worker from a notice. It carries the generation of that notice without
// raising it, so the notice itself stays open.
QCoro::Task<void> DesktopMessagesShellFeature::openWorkerNotice(QString memberId, quint64 generation)
{
    if (!isCurrentMessageOpen(generation)) {
        co_return;
    }
    QPointer<DesktopMessagesShellFeature> self(this);
    // The worker console's menu decides the audit: it is read again first.
    co_await m_state->navigation()->refresh();
    if (!self || !self->isCurrentMessageOpen(generation)) {
        co_return;
    }
    DesktopNavigationCatalog *catalog = self->m_state->navigation();
    // The button was offered under the rights known earlier; the refreshed ones decide. Without
    // them the user lands back on the messages.
    if (!catalog->canEnterFeature(workerAuditFeature) ||
        !catalog->canPerformFeatureAction(workerAuditFeature, DesktopFeatureAction::audit)) {
        self->m_state->openMessages();
        co_return;
    }
    const QString tabId = DesktopTabIds::workerNotice(memberId);
    // One audit is kept per tab id, so opening the same worker again reloads the existing audit
    // instead of making another.
    DesktopWorkerMemberAudit *audit = self->m_noticeWorkerAudits.value(tabId);
    if (!audit) {
        audit = DesktopWorkerMemberAudit::create(*self->m_state, memberId, self);
        connect(audit, &ChangeNotifier::changed, self->m_state.data(), &DesktopShellState::featureChanged);
        self->m_noticeWorkerAudits.insert(tabId, audit);
    }
    // Closing the tab during the load disposes and deletes the audit, so it is guarded separately
    // from the feature.
    QPointer<DesktopWorkerMemberAudit> guarded(audit);
    co_await audit->load();
    if (!self || !self->isCurrentMessageOpen(generation) || !guarded) {
        co_return;
    }
    // The tab is opened only after the load has confirmed the member.
    if (guarded->hasMember(memberId)) {
        self->m_state->openNavigationEntry(
            DesktopNavigationEntry(tabId, QStringLiteral("工人进场审核"), DesktopDestination::workerAudit),
            false);
        co_return;
    }
    // A member no longer found keeps no audit alive.
    self->m_noticeWorkerAudits.remove(tabId);
    disconnect(guarded, nullptr, nullptr, nullptr);
    guarded->dispose();
    guarded->deleteLater();
    self->m_state->openMessages();
}

// The code must be both permitted and listed in the menu: a permitted code that no section
// contains opens nothing.
void DesktopMessagesShellFeature::openWarningFeature(const QString &featureCode)
{
    if (!current() || !m_state->navigation()->canEnterFeature(featureCode)) {
        return;
    }
    for (const DesktopNavigationSection &section : m_state->navigation()->sections()) {
        for (const DesktopNavigationEntry &entry : section.entries) {
            if (entry.id() == featureCode) {
                m_state->openNavigationEntry(entry);
                return;
            }
        }
    }
}

void DesktopMessagesShellFeature::warningsRead()
{
    if (!current()) {
        return;
    }
    // Two separate reads are started, neither waiting for the other, so one failing does not hold
    // back the other's count.
    ignoringFailure(m_unread->refreshWarning(true));
    ignoringFailure(m_messages->refreshUnreadSummary());
}

// Collects a snapshot of values and a set of callbacks. The callbacks look at the feature when
// called, while plain values such as the warning request number are renewed only when the inputs
// are built again.
DesktopMessageWorkspaceInputs DesktopMessagesShellFeature::workspaceInputs()
{
    DesktopMessageWorkspaceInputs inputs;
    inputs.catalog = m_state ? m_state->navigation() : nullptr;
    inputs.messages = m_messages;
    inputs.unread = m_unread;
    QPointer<DesktopMessagesShellFeature> self(this);
    inputs.onOpenNotice = [self](const QString &noticeId) {
        if (self) {
            ignoringFailure(self->openMessage(noticeId));
        }
    };
    inputs.detailBuilder = [self]() -> QWidget * { return self ? self->buildMessageDetail() : nullptr; };
    inputs.onCloseDetail = [self] {
        if (self) {
            self->closeMessageDetail();
        }
    };
    inputs.isDetailBusy = [self] { return self && self->messageDetailBusy(); };
    inputs.onNoticeActionCompleted = [self](bool refreshPending) {
        if (self) {
            ignoringFailure(self->completeEmbeddedNoticeAction(refreshPending));
        }
    };
    inputs.warningRequest = m_warningOpenSerial;
    inputs.onWarningsRead = [self] {
        if (self) {
            self->warningsRead();
        }
    };
    inputs.avWarnings = m_avWarningController;
    inputs.warningFeatureCode = m_state ? m_state->callbacks().domainFeature(warningFeature) : warningFeature;
    inputs.isAv = m_state && m_state->isAv();
    inputs.warningRepository = m_repository;
    inputs.onOpenWarningFeature = [self](const QString &code) {
        if (self) {
            self->openWarningFeature(code);
        }
    };
    return inputs;
}

void DesktopMessagesShellFeature::openWarningNotifications()
{
    if (!warningsEnterable()) {
        return;
    }
    // A number rather than a flag, so a second request differs from the first. It is raised and
    // announced before the messages open, so a page built or refreshed from here on already gets
    // the new value.
    ++m_warningOpenSerial;
    m_state->featureChanged();
    m_state->openMessages();
}

void DesktopMessagesShellFeature::handleNotificationSelected(const QString &payload)
{
    if (!current()) {
        return;
    }
    // A warning carries a fixed payload; any other text is taken as a notice id.
    if (payload == DesktopIncomingAlert::warningPayload) {
        openWarningNotifications();
    } else {
        ignoringFailure(openMessage(payload));
    }
}
