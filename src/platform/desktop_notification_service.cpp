/*
 * Chooses a notification client for the platform, shows notices through it and brings a click back
 * to one registered handler. Initialization must succeed before notices are shown; until then they
 * are dropped. Clicks and the launch argument pass the same payload check and wait in a single
 * pending slot until a handler with a living owner is there. Exceptions from the client or the
 * handler are caught and logged to stderr, so callers do not see them.
 */
#include "platform/desktop_notification_service.h"

#include "platform/desktop_notification_client_freedesktop.h"

#include <QtGui/QIcon>
#include <QtWidgets/QSystemTrayIcon>

#include <QtCore/QRegularExpression>

#include <cstdio>

namespace {

// Rethrows the stored exception to learn its type. Anything not derived from std::exception keeps
// the text "unknown error".
void logFailure(const char *prefix, const std::exception_ptr &failure)
{
    QString what = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    std::fprintf(stderr, "%s%s\n", prefix, qPrintable(what));
}

// Qt's own notifications: a tray icon's messages (a balloon or toast on Windows, the desktop's
// notification daemon elsewhere). A click reports the message last shown.
class TrayNotificationClient final : public NativeNotificationClient
{
public:
    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override
    {
        // Needs both a tray and message support; answering false leaves the client without an
        // icon, and show then does nothing.
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
            co_return false;
        }
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setToolTip(identity.displayName);
        // The click signal does not say which message was clicked, so the payload is read from the
        // member at that moment. With the tray icon as context, the connection ends when the icon
        // is destroyed.
        QObject::connect(m_tray.get(), &QSystemTrayIcon::messageClicked, m_tray.get(),
                         [this, onClicked] { onClicked(m_lastPayload); });
        // Qt shows messages only for a visible icon.
        m_tray->show();
        co_return true;
    }

    std::optional<QString> launchPayload() override { return std::nullopt; }

    void show(qint64, const QString &title, const QString &body, const QString &payload) override
    {
        if (!m_tray) {
            return;
        }
        m_lastPayload = payload;
        // The message shows plain text; the fixed last line names where a click leads.
        m_tray->showMessage(title, body + QStringLiteral("\n消息中心"), QSystemTrayIcon::Information, 5000);
    }

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QString m_lastPayload;
};

// The platform's own client, and where it does not answer (no toast manager, as under wine) another
// in its place.
class FallbackNotificationClient final : public NativeNotificationClient
{
public:
    FallbackNotificationClient(std::unique_ptr<NativeNotificationClient> primary,
                               std::unique_ptr<NativeNotificationClient> fallback)
        : m_primary(std::move(primary))
        , m_fallback(std::move(fallback))
    {}

    // Tries the primary and settles which client later calls to show go to. The identity and
    // callback are passed as copies, because the fallback may need them again.
    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override
    {
        // Starts as false so that an exception from the primary counts as a no. The fallback is
        // awaited after the catch block because co_await is not allowed inside a handler.
        std::optional<bool> answer = false;
        try {
            answer = co_await m_primary->initialize(identity, onClicked);
        } catch (...) {
            logFailure("Desktop native notification initialization failed: ", std::current_exception());
        }
        // No answer counts as yes, as it does in the service: only an explicit false or an
        // exception leads to the fallback.
        if (answer.value_or(true)) {
            m_active = m_primary.get();
            co_return answer;
        }
        m_active = m_fallback.get();
        // An exception from the fallback is not caught here and reaches the awaiting caller.
        co_return co_await m_fallback->initialize(identity, onClicked);
    }

    // A launching notification is the platform's, whichever client shows the later ones.
    std::optional<QString> launchPayload() override { return m_primary->launchPayload(); }

    void show(qint64 id, const QString &title, const QString &body, const QString &payload) override
    {
        if (m_active) {
            m_active->show(id, title, body, payload);
        }
    }

private:
    std::unique_ptr<NativeNotificationClient> m_primary;
    std::unique_ptr<NativeNotificationClient> m_fallback;
    // Points at one of the two owned clients and is null until initialize has decided; show does
    // nothing while it is null.
    NativeNotificationClient *m_active = nullptr;
};

} // namespace

std::unique_ptr<NativeNotificationClient>
DesktopNotificationService::withFallback(std::unique_ptr<NativeNotificationClient> primary,
                                         std::unique_ptr<NativeNotificationClient> fallback)
{
    return std::make_unique<FallbackNotificationClient>(std::move(primary), std::move(fallback));
}

DesktopNotificationService::DesktopNotificationService(std::unique_ptr<NativeNotificationClient> client,
                                                       QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
{}

DesktopNotificationService::~DesktopNotificationService() = default;

#ifdef Q_OS_WIN
// Declared here because the definition is in a source file built only on Windows.
std::unique_ptr<NativeNotificationClient> makeWindowsToastNotificationClient();
#endif

std::unique_ptr<NativeNotificationClient> DesktopNotificationService::platformClient()
{
#if defined(Q_OS_WIN)
    return withFallback(makeWindowsToastNotificationClient(), std::make_unique<TrayNotificationClient>());
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return std::make_unique<FreedesktopNotificationClient>();
#else
    return std::make_unique<TrayNotificationClient>();
#endif
}

std::optional<QString> DesktopNotificationService::acceptedPayload(const QString &payload)
{
    // Compiled once and reused. The channel name below needs its own comparison because the
    // pattern admits no colon. For example, " abc-1 " gives "abc-1", while "a/b" or an id of 65
    // characters gives none.
    static const QRegularExpression noticeId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString trimmed = payload.trimmed();
    if (trimmed == QLatin1String("desktop-message-channel:warning") || noticeId.match(trimmed).hasMatch()) {
        return trimmed;
    }
    return std::nullopt;
}

NativeNotificationClient::Identity DesktopNotificationService::identity()
{
    return {QStringLiteral("Corvane"), QStringLiteral("CorvaneSuite.ERP.Desktop"),
            QStringLiteral("d4c41e3e-7b0e-4d4c-9c9f-0c4e2f8f3a2d")};
}

QCoro::Task<void> DesktopNotificationService::initialize()
{
    // The flag is set before the first suspension, so a second call returns at once even while the
    // first is still waiting. A failed start is not tried again either.
    if (m_started) {
        co_return;
    }
    m_started = true;
    // The service may be destroyed while the coroutine is suspended; this guard, not the raw this,
    // tells whether members may still be touched after the await and in the click callback.
    QPointer<DesktopNotificationService> self(this);
    std::exception_ptr failure;
    try {
        // A named callback: GCC 12 destroys a lambda temporary inside a co_await expression twice.
        std::function<void(QString)> onClicked = [self](QString payload) {
            if (self) {
                self->handlePayload(payload);
            }
        };
        const std::optional<bool> answer = co_await m_client->initialize(identity(), std::move(onClicked));
        if (!self) {
            co_return;
        }
        m_available = answer.value_or(true);
        // A click that arrived during the await is newer and keeps its place; the launch payload
        // only fills an empty slot.
        if (!m_pending) {
            // The launch argument comes from outside just as a click does.
            if (const std::optional<QString> launched = m_client->launchPayload()) {
                m_pending = acceptedPayload(*launched);
            }
        }
        consumePendingNotice();
    } catch (...) {
        failure = std::current_exception();
    }
    // The exception may have come after the service was destroyed, in which case there is no state
    // left to update.
    if (failure && self) {
        m_available = false;
        logFailure("Desktop native notification initialization failed: ", failure);
    }
}

void DesktopNotificationService::handlePayload(const QString &payload)
{
    const std::optional<QString> accepted = acceptedPayload(payload);
    if (!accepted) {
        return;
    }
    // There is one slot, so a second click before a handler is registered replaces the first.
    m_pending = accepted;
    consumePendingNotice();
}

// Called whenever a payload or a handler arrives, so either may come first. If the handler or its
// living owner is missing, the payload stays for a later call.
void DesktopNotificationService::consumePendingNotice()
{
    if (!m_pending || !m_handler || !m_handlerOwner) {
        return;
    }
    // The slot is emptied before the call, so a handler that comes back into this class does not
    // receive the same payload twice; one that throws does not get it again.
    const QString payload = *m_pending;
    m_pending.reset();
    // A copy keeps the function alive if it replaces or clears the registered handler while
    // running.
    const Handler handler = m_handler;
    try {
        handler(payload);
    } catch (...) {
        logFailure("Desktop notification click handling failed: ", std::current_exception());
    }
}

// Replaces the previous handler whoever owned it. A waiting payload is delivered before this
// returns, so the owner must be ready to handle one.
void DesktopNotificationService::setOnNoticeSelected(QObject *owner, Handler handler)
{
    m_handlerOwner = owner;
    m_handler = std::move(handler);
    consumePendingNotice();
}

// An owner that has since been replaced can call this late without removing its successor's
// handler.
void DesktopNotificationService::clearOnNoticeSelected(QObject *owner)
{
    if (owner == m_handlerOwner.data()) {
        m_handlerOwner.clear();
        m_handler = nullptr;
    }
}

// Equal payloads give equal ids, which lets a client replace the earlier notification of the same
// notice. For "a" (0x61) the product is 0xE40C292C, and dropping the top bit leaves 0x640C292C, or
// 1678518572.
qint64 DesktopNotificationService::notificationId(const QString &payload)
{
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : payload) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
        // The low 31 bits of the product depend only on the low 31 bits of its factors, so masking
        // each round gives the same as masking once after the last.
        hash &= 0x7FFFFFFFu;
    }
    return hash == 0 ? 1 : qint64(hash);
}

void DesktopNotificationService::showNewMessage(const QString &title, const QString &body,
                                                const QString &payload)
{
    // Also false until initialize has finished: notices before that are dropped, not queued.
    if (!m_available) {
        return;
    }
    // Blank text, such as "  ", gets a fixed wording; other text is shown trimmed.
    const QString shownTitle = title.trimmed().isEmpty() ? QStringLiteral("收到新消息") : title.trimmed();
    const QString shownBody =
        body.trimmed().isEmpty() ? QStringLiteral("消息中心有一条新消息") : body.trimmed();
    try {
        // The payload goes out unchecked; acceptedPayload is applied when it comes back with a
        // click.
        m_client->show(notificationId(payload), shownTitle, shownBody, payload);
    } catch (...) {
        logFailure("Desktop native notification failed: ", std::current_exception());
    }
}
