#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The operating system's desktop notifications, behind the three operations the service needs.
class NativeNotificationClient
{
public:
    struct Identity
    {
        QString displayName;
        QString applicationId;
        QString activatorId;
    };

    virtual ~NativeNotificationClient() = default;
    // Registers the identity and the click callback; true, false, or no answer.
    virtual QCoro::Task<std::optional<bool>> initialize(Identity identity,
                                                        std::function<void(QString)> onClicked) = 0;
    // The payload of the notification that launched the application, if one did.
    virtual std::optional<QString> launchPayload() = 0;
    // The three text lines are the title, the body and "消息中心".
    virtual void show(qint64 id, const QString &title, const QString &body, const QString &payload) = 0;
};

// Raises desktop notifications for new notices and routes a click (or the notification that
// launched the application) to the shell's handler. It never lets an error escape.
class DesktopNotificationService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotificationService)

public:
    using Handler = std::function<void(const QString &payload)>;

    explicit DesktopNotificationService(std::unique_ptr<NativeNotificationClient> client,
                                        QObject *parent = nullptr);
    ~DesktopNotificationService() override;

    // Over the platform's notification facility: toasts on Windows, the freedesktop notification
    // service elsewhere.
    static std::unique_ptr<NativeNotificationClient> platformClient();
    // The primary client, or the fallback in its place when the primary answers no (or fails).
    static std::unique_ptr<NativeNotificationClient>
    withFallback(std::unique_ptr<NativeNotificationClient> primary,
                 std::unique_ptr<NativeNotificationClient> fallback);
    static NativeNotificationClient::Identity identity();

    QCoro::Task<void> initialize();
    void showNewMessage(const QString &title, const QString &body, const QString &payload);
    // The owner identifies the handler: clearing with another owner leaves the current one.
    void setOnNoticeSelected(QObject *owner, Handler handler);
    void clearOnNoticeSelected(QObject *owner);

    bool isAvailable() const { return m_available; }
    bool isStarted() const { return m_started; }

    // A payload from outside (a click, the launch argument), trimmed: the warnings channel or a notice
    // id of letters, digits, "-" and "_" (at most 64); anything else is none.
    static std::optional<QString> acceptedPayload(const QString &payload);

    // FNV-1a over the payload's UTF-16 code units, kept to 31 bits; never 0.
    static qint64 notificationId(const QString &payload);

private:
    void handlePayload(const QString &payload);
    void consumePendingNotice();

    std::unique_ptr<NativeNotificationClient> m_client;
    QPointer<QObject> m_handlerOwner;
    Handler m_handler;
    std::optional<QString> m_pending;
    bool m_available = false;
    bool m_started = false;
};
