/*
 * Shows notifications through the freedesktop notification service on D-Bus and reports clicks on
 * them. initialize subscribes to the service's signals and checks that a server answers. show
 * sends a notification, and once the reply brings the server's id, remember links it to the
 * caller's id and payload. A click signal finds the payload by that server id, and the closing
 * signal drops both entries. Calls to the service are asynchronous, so the links exist only after
 * the reply.
 */
#include "platform/desktop_notification_client_freedesktop.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <QCoro/QCoroSignal>

#include <cstdio>
#include <memory>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString defaultAction = QStringLiteral("default");

// Runs one asynchronous call and gives back its reply message.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection connection, QDBusMessage message)
{
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(connection.asyncCall(message));
    // Waits for the signal only while the call is still running; a finished one has its reply
    // ready.
    if (!watcher->isFinished()) {
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    }
    co_return watcher->reply();
}

} // namespace

FreedesktopNotificationClient::FreedesktopNotificationClient(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{}

FreedesktopNotificationClient::~FreedesktopNotificationClient()
{
    if (m_connected) {
        m_connection.disconnect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                                SLOT(onActionInvoked(uint, QString)));
        m_connection.disconnect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                                this, SLOT(onNotificationClosed(uint, uint)));
    }
}

// Gives true only when both signals are connected and the server has answered without an error. A
// missing bus connection, a failed subscription, an error reply or the destruction of this object
// during the wait gives false.
QCoro::Task<std::optional<bool>>
FreedesktopNotificationClient::initialize(Identity identity, std::function<void(QString)> onClicked)
{
    if (!m_connection.isConnected()) {
        co_return false;
    }
    m_displayName = identity.displayName;
    m_onClicked = std::move(onClicked);
    // Naming the service makes the bus library drop signals of any sender but the name's owner.
    m_connected =
        m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(uint, QString))) &&
        m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                             this, SLOT(onNotificationClosed(uint, uint)));
    if (!m_connected) {
        co_return false;
    }
    // Asking for the server's identity also starts a server that the bus activates on demand.
    QPointer<FreedesktopNotificationClient> self(this);
    // Bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<QDBusMessage> asking =
        callAsync(m_connection, QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                               QStringLiteral("GetServerInformation")));
    const QDBusMessage reply = co_await std::move(asking);
    // The object may be destroyed while the coroutine is suspended, so no member may be used after
    // the await before this check.
    if (!self) {
        co_return false;
    }
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

void FreedesktopNotificationClient::show(qint64 id, const QString &title, const QString &body,
                                         const QString &payload)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // 0 asks for a new notification. If id 7 was shown before as server id 12 and is still open,
    // 12 is sent and the server replaces that one instead of adding another.
    const uint replaces = m_serverIds.value(id, 0);
    // Servers may read the body as markup: the service's text is escaped so that it shows as typed.
    const QString shownBody = body.toHtmlEscaped() + QStringLiteral("\n消息中心");
    QVariantMap hints;
    // The specification wants urgency as a byte, with 1 for normal; a plain int would travel as a
    // different D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // Order and types must match the signature of Notify, hence the explicit int for the timeout.
    // Actions are a flat list of key and label pairs, here one pair.
    call << m_displayName << replaces << QString() << title << shownBody
         << QStringList{defaultAction, QStringLiteral("消息中心")} << hints << int(shownMs);

    // The watcher is a child of the client, so destroying the client also cancels the handler. The
    // handler holds copies of id and payload, since the reply comes after show has returned.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id, payload] {
        // Deferred, because the watcher is still emitting its signal at this point.
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            std::fprintf(stderr, "Desktop native notification failed: %s\n",
                         qPrintable(reply.error().message()));
            return;
        }
        remember(id, reply.value(), payload);
    });
}

void FreedesktopNotificationClient::remember(qint64 id, uint serverId, const QString &payload)
{
    // A replacement that keeps its server id overwrites the old payload, so a click gives the
    // latest one.
    m_payloads.insert(serverId, payload);
    m_serverIds.insert(id, serverId);
}

void FreedesktopNotificationClient::onActionInvoked(uint serverId, const QString &actionKey)
{
    const auto found = m_payloads.constFind(serverId);
    // The signal can also concern notifications that other programs sent; their ids are not in the
    // map and are ignored.
    if (found == m_payloads.constEnd() || !m_onClicked) {
        return;
    }
    if (actionKey == defaultAction) {
        m_onClicked(found.value());
    }
}

void FreedesktopNotificationClient::onNotificationClosed(uint serverId, uint)
{
    m_payloads.remove(serverId);
    // The map is keyed by the caller's id, so the server id has to be searched among the values.
    // erase returns the next position, which is why the iterator is advanced only when nothing was
    // removed. Afterwards, showing the same id starts a new notification.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end();) {
        it = it.value() == serverId ? m_serverIds.erase(it) : std::next(it);
    }
}
