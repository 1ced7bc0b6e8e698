#pragma once

#include "platform/desktop_notification_service.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>

// Desktop notifications through the freedesktop notification service on the session bus: Notify for
// a new notice, ActionInvoked for a click. Only signals from the name's current owner and only ids
// this client was given back are taken.
class FreedesktopNotificationClient final : public QObject, public NativeNotificationClient
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FreedesktopNotificationClient)

public:
    static constexpr int shownMs = 7000;

    explicit FreedesktopNotificationClient(QDBusConnection connection = QDBusConnection::sessionBus(),
                                           QObject *parent = nullptr);
    ~FreedesktopNotificationClient() override;

    QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                std::function<void(QString)> onClicked) override;
    std::optional<QString> launchPayload() override { return std::nullopt; }
    void show(qint64 id, const QString &title, const QString &body, const QString &payload) override;

    // Notifications shown and not yet closed, by the server's id.
    qsizetype openCount() const { return m_payloads.size(); }

private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void remember(qint64 id, uint serverId, const QString &payload);

    QDBusConnection m_connection;
    QString m_displayName;
    std::function<void(QString)> m_onClicked;
    bool m_connected = false;
    // The server's id of each shown notification and its payload; our id maps to the server's, so a
    // notice shown again replaces its earlier notification.
    QHash<uint, QString> m_payloads;
    QHash<qint64, uint> m_serverIds;
};
