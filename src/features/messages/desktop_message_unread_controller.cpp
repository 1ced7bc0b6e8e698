#include "features/messages/desktop_message_unread_controller.h"

#include "core/async/ignoring_failure.h"
#include "features/messages/desktop_message_controller.h"

#include <algorithm>

DesktopMessageUnreadController::DesktopMessageUnreadController(
    DesktopMessageController *messages, std::shared_ptr<const WorkNoticeRepository> repository,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_messages(messages)
    , m_repository(repository ? std::move(repository) : std::make_shared<const WorkNoticeRepository>())
{
    if (messages) {
        m_workUnread = std::max<qint64>(0, messages->summary().unreadCount);
        connect(messages, &ChangeNotifier::changed, this, &DesktopMessageUnreadController::workChanged);
    }
}

DesktopMessageUnreadController::~DesktopMessageUnreadController() = default;

void DesktopMessageUnreadController::workChanged()
{
    if (isDisposed() || !m_messages) {
        return;
    }
    const qint64 unread = std::max<qint64>(0, m_messages->summary().unreadCount);
    if (unread != m_workUnread) {
        m_workUnread = unread;
        notifyListeners();
    }
}

void DesktopMessageUnreadController::setWarningAccess(bool allowed)
{
    if (isDisposed() || allowed == m_warningAccess) {
        return;
    }
    m_warningAccess = allowed;
    ++m_generation;
    m_inFlight.reset();
    m_warningUnread = 0;
    m_warningLoaded = false;
    notifyListeners();
    if (allowed) {
        ignoringFailure(refreshWarning());
    }
}

QCoro::Task<bool> DesktopMessageUnreadController::refreshWarning(bool afterRead)
{
    if (isDisposed() || !m_warningAccess) {
        co_return false;
    }
    if (!afterRead && m_inFlight) {
        const SharedResult<bool> running = *m_inFlight;
        co_return co_await running;
    }
    const quint64 generation = ++m_generation;
    SharedResult<bool> reading;
    m_inFlight = reading;
    runReading(generation, reading);
    co_return co_await reading;
}

QCoro::Task<void> DesktopMessageUnreadController::runReading(quint64 generation, SharedResult<bool> result)
{
    QPointer<DesktopMessageUnreadController> self(this);
    bool arrived = false;
    try {
        arrived = co_await loadWarning(generation);
    } catch (...) {
        // A failed reading keeps the count and reports nothing.
        arrived = false;
    }
    if (self && !isDisposed() && m_generation == generation) {
        m_inFlight.reset();
    }
    result.setValue(arrived);
}

QCoro::Task<bool> DesktopMessageUnreadController::loadWarning(quint64 generation)
{
    QPointer<DesktopMessageUnreadController> self(this);
    const std::shared_ptr<const WorkNoticeRepository> repository = m_repository;
    const qint64 count = co_await repository->warningUnreadCount();
    if (!self || isDisposed() || !m_warningAccess || m_generation != generation) {
        co_return false;
    }
    // The first reading after access only sets the count.
    const bool arrived = m_warningLoaded && count > m_warningUnread;
    m_warningLoaded = true;
    if (count != m_warningUnread) {
        m_warningUnread = count;
        notifyListeners();
    }
    co_return arrived;
}

void DesktopMessageUnreadController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_generation;
    if (m_messages) {
        disconnect(m_messages, nullptr, this, nullptr);
    }
    ChangeNotifier::dispose();
}
