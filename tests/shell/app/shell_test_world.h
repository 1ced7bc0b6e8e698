/*
 * Gives the start-up a full set of dependencies that a test controls and can read back.
 * BootstrapWorld owns the pieces, and `dependencies()` wraps them in callbacks, most of which
 * write their name into one shared `log` before they answer, so the order of the start-up's
 * requests can be compared. The callbacks hold the world's address, so the world must stay in
 * place and outlive whatever runs them. Failures are switched on through its fields before the
 * run. Token refreshes and tenant requests throw unless a test puts its own callback in place.
 */
#pragma once

// What the start-up and root tests share: the bootstrap's outside pieces in memory and a scripted
// notification client.

#include "core/net/api_client.h"
#include "core/net/session_refresh.h"
#include "core/session/session_registry.h"
#include "core/storage/preference_store.h"
#include "platform/desktop_notification_service.h"
#include "shell/app/desktop_bootstrap.h"

#include "support/memory_secure_store.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <stdexcept>

// Initialization succeeds at once and is counted, no launch payload is reported, and notifications
// shown go nowhere.
class ScriptedNotificationClient final : public NativeNotificationClient
{
public:
    int initializations = 0;

    QCoro::Task<std::optional<bool>> initialize(Identity, std::function<void(QString)>) override
    {
        ++initializations;
        co_return true;
    }
    std::optional<QString> launchPayload() override { return std::nullopt; }
    void show(qint64, const QString &, const QString &, const QString &) override {}
};

class UnusedRefreshGateway final : public SessionRefreshGateway
{
public:
    QCoro::Task<RefreshedSessionTokens> refresh(QString, SessionRealm, QString) override
    {
        throw std::runtime_error("no refresh in these tests");
        // Not reached, but a `co_return` makes this function a coroutine: the exception is then
        // kept in the task and surfaces where the task is awaited, not at the call.
        co_return RefreshedSessionTokens{};
    }
};

// Only subject, access token and business domain vary; realm, tenant and client id stay fixed, so
// two sessions made here differ just in what the caller passes.
inline SessionSnapshot managementSession(const QString &subjectId,
                                         const QString &accessToken = QStringLiteral("a1"),
                                         ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
{
    SessionSnapshot session;
    session.realm = SessionRealm::management;
    session.accessToken = accessToken;
    session.refreshToken = QStringLiteral("r1");
    session.clientId = QStringLiteral("0123456789abcdef0123456789abcdef");
    session.subjectId = subjectId;
    session.subjectType = QStringLiteral("sys_user");
    session.tenantId = QStringLiteral("000001");
    session.businessDomain = domain;
    return session;
}

struct BootstrapWorld
{
    MemorySessionStorageFixture storage;
    // Declared before `preferences`, whose file lies in it: members are built in this order and
    // destroyed in reverse, so the store goes before its folder is removed.
    QTemporaryDir folder;
    std::unique_ptr<PreferenceStore> preferences =
        std::make_unique<PreferenceStore>(folder.filePath(QStringLiteral("preferences.ini")));
    // Owned by `notifications`, which takes it over in the next member; this pointer is for
    // reading the counter and is valid only as long as that service lives. The order of the two
    // members matters.
    ScriptedNotificationClient *notificationClient = new ScriptedNotificationClient;
    std::unique_ptr<DesktopNotificationService> notifications = std::make_unique<DesktopNotificationService>(
        std::unique_ptr<NativeNotificationClient>(notificationClient));
    // May be replaced by a test before the start-up runs, since the client callback looks it up
    // when called.
    std::unique_ptr<ApiClient> client =
        std::make_unique<ApiClient>(SessionRealm::management, QStringLiteral("https://127.0.0.1:9/prod-api"),
                                    QStringLiteral("0123456789abcdef0123456789abcdef"));

    // What the bootstrap asked for, in order.
    QStringList log;
    int windowConfigurations = 0;
    // How many window configurations are still to fail. With 1, the first call throws and the
    // second succeeds, leaving this at 0 and `windowConfigurations` at 2.
    int failWindowConfigurations = 0;
    bool failEnvironment = false;

    DesktopBootstrapDependencies dependencies()
    {
        DesktopBootstrapDependencies d;
        // The lambda only passes its pointer on to a static coroutine. The coroutine keeps a copy
        // of that parameter in its own frame, whereas captures of a lambda coroutine would live in
        // the lambda object and be lost with it.
        d.configureWindow = [this] { return configureWindow(this); };
        d.notifications = [this] {
            log << QStringLiteral("notifications");
            return notifications.get();
        };
        d.checkEnvironment = [this] {
            log << QStringLiteral("environment");
            if (failEnvironment) {
                throw StateError(QStringLiteral("environment refused"));
            }
        };
        d.openPreferences = [this] { return openPreferences(this); };
        d.openSessionStorage = [this] { return openSessionStorage(this); };
        d.refreshGateway = [this]() -> std::shared_ptr<SessionRefreshGateway> {
            log << QStringLiteral("refresh gateway");
            return std::make_shared<UnusedRefreshGateway>();
        };
        d.managementClient = [this]() -> ApiClient & {
            log << QStringLiteral("client");
            return *client;
        };
        // Writes nothing to the log, unlike the other callbacks.
        d.tenantGet = [](QString) -> QCoro::Task<ApiResponse> { return neverAnswered(); };
        return d;
    }

    static QCoro::Task<void> configureWindow(BootstrapWorld *world)
    {
        world->log << QStringLiteral("window");
        ++world->windowConfigurations;
        if (world->failWindowConfigurations > 0) {
            // Counted down before the throw, so that a retry can get through.
            --world->failWindowConfigurations;
            throw StateError(QStringLiteral("no window"));
        }
        co_return;
    }
    static QCoro::Task<PreferenceStore *> openPreferences(BootstrapWorld *world)
    {
        world->log << QStringLiteral("preferences");
        co_return world->preferences.get();
    }
    static QCoro::Task<std::shared_ptr<SessionStorage>> openSessionStorage(BootstrapWorld *world)
    {
        world->log << QStringLiteral("session storage");
        // Converted before co_return: GCC 12 mishandles a converting co_return operand.
        std::shared_ptr<SessionStorage> storage = world->storage.storage;
        co_return storage;
    }
    static QCoro::Task<ApiResponse> neverAnswered()
    {
        throw StateError(QStringLiteral("no tenant requests in these tests"));
        co_return ApiResponse{};
    }
};
