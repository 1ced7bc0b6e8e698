/*
 * Takes the process from a created application object to registered services, one awaited step
 * after another: window, notifications, environment check, storage, session restore, and then
 * contexts, authentication and coordinators. Until the restore has succeeded, the new registry and
 * portal belong to local guards and the holders are untouched; afterwards ownership passes to the
 * holders. The window step is shared by all attempts through a static result, while the other
 * steps run again with each attempt. What run needs from outside comes in as replaceable
 * functions, which forWindow fills with the real ones.
 */
#include "shell/app/desktop_bootstrap.h"

#include "core/async/shared_result.h"
#include "core/auth/auth_service.h"
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/holders.h"
#include "core/net/api_client.h"
#include "core/net/session_refresh.h"
#include "core/session/portal_controller.h"
#include "core/session/secure_session_storage.h"
#include "core/session/session_registry.h"
#include "core/storage/preference_store.h"
#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_context.h"
#include "core/tenant/management_permission_coordinator.h"
#include "platform/desktop_notification_service.h"
#include "platform/desktop_window_service.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QWidget>

#include <optional>

namespace {

// Empty before the first attempt and again after a failed one; after a success it stays, so later
// attempts get the finished result at once.
std::optional<SharedResult<void>> s_windowConfiguration;
DesktopNotificationService *s_notifications = nullptr;

// The task is started and not awaited, so a failure can reach the waiters only through result.
// Both parameters are taken by value: the coroutine's frame keeps the function and its captures
// alive until configure has ended.
QCoro::Task<void> runConfiguration(std::function<QCoro::Task<void>()> configure, SharedResult<void> result)
{
    try {
        co_await configure();
        result.setDone();
    } catch (...) {
        result.setException(std::current_exception());
    }
}

QCoro::Task<PreferenceStore *> openLocalStorage()
{
    // Static, so the returned pointer stays valid after the coroutine ends. A repeated attempt
    // calls init on this same object again.
    static LocalStorage storage;
    co_await storage.init();
    co_return &storage.prefs();
}

QCoro::Task<std::shared_ptr<SessionStorage>> openDesktopSessionStorage()
{
    co_return DesktopSessionStorage::create();
}

// The objects of one attempt that are not registered yet; whatever is still held here when the
// attempt fails is disposed.
template <typename T>
struct Unregistered
{
    T *object = nullptr;
    ~Unregistered()
    {
        if (object) {
            disposeAndDelete(object);
        }
    }
    // Leaves null behind, so the destructor does not dispose an object that now belongs to a
    // holder.
    T *release() { return std::exchange(object, nullptr); }
};

} // namespace

DesktopBootstrapDependencies DesktopBootstrapDependencies::forWindow(QWidget *window)
{
    DesktopBootstrapDependencies dependencies;
    // The window may be destroyed before the step runs; configure then receives a null pointer
    // instead of a dangling one.
    QPointer<QWidget> guarded(window);
    dependencies.configureWindow = [guarded] { return DesktopWindowService::configure(guarded.data()); };
    dependencies.notifications = &DesktopBootstrap::notifications;
    dependencies.checkEnvironment = [] {
        AppEnvHelper::ensureCurrent();
        EnvConfig::validateFor();
    };
    dependencies.openPreferences = &openLocalStorage;
    dependencies.openSessionStorage = &openDesktopSessionStorage;
    // The base URLs are read when run calls this, which is after checkEnvironment, and not while
    // the dependencies are put together.
    dependencies.refreshGateway = []() -> std::shared_ptr<SessionRefreshGateway> {
        return std::make_shared<HttpSessionRefreshGateway>(EnvConfig::managementBaseUrl(),
                                                           EnvConfig::workerBaseUrl());
    };
    // The return type is spelled out because a lambda would otherwise deduce ApiClient by value
    // and not return the shared client.
    dependencies.managementClient = []() -> ApiClient & {
        return ApiClient::forRealm(SessionRealm::management);
    };
    dependencies.tenantGet = managementApiGet();
    return dependencies;
}

// Creates the service on first use. The releaser looks at the static when it runs, so after
// resetForTesting it deletes either null or the service created since, and a second releaser finds
// null.
DesktopNotificationService *DesktopBootstrap::notifications()
{
    if (!s_notifications) {
        s_notifications = new DesktopNotificationService(DesktopNotificationService::platformClient());
        // Deleted with the other process-wide services, before the application object goes.
        Holders::addReleaser([] { delete std::exchange(s_notifications, nullptr); });
    }
    return s_notifications;
}

void DesktopBootstrap::resetForTesting()
{
    s_windowConfiguration.reset();
    delete std::exchange(s_notifications, nullptr);
}

QCoro::Task<void> DesktopBootstrap::configureWindowOnce(std::function<QCoro::Task<void>()> configure)
{
    if (!s_windowConfiguration) {
        SharedResult<void> pending;
        // Stored before the start, because the coroutine runs at once up to its first suspension;
        // a caller arriving from then on finds this result and waits for it instead of configuring
        // a second time.
        s_windowConfiguration = pending;
        runConfiguration(std::move(configure), pending);
    }
    // A copy, since the static can change during the await. When two callers wait on one failure,
    // the first clears the static and a new attempt may fill it; the comparison below then keeps
    // the second from clearing that newer result.
    const SharedResult<void> pending = *s_windowConfiguration;
    std::exception_ptr failure;
    try {
        co_await pending;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The next attempt configures again.
        if (s_windowConfiguration && *s_windowConfiguration == pending) {
            s_windowConfiguration.reset();
        }
        std::rethrow_exception(failure);
    }
}

// The dependencies are taken by value so that they live in the coroutine's frame; a reference to a
// caller's temporary could dangle after the first suspension.
QCoro::Task<DesktopNotificationService *> DesktopBootstrap::run(DesktopBootstrapDependencies dependencies)
{
    if (!QCoreApplication::instance()) {
        throw StateError(QStringLiteral("The application has not been created."));
    }

    co_await configureWindowOnce(dependencies.configureWindow);

    DesktopNotificationService *notifications = dependencies.notifications();
    co_await notifications->initialize();

    dependencies.checkEnvironment();

    PreferenceStore *preferences = co_await dependencies.openPreferences();
    std::shared_ptr<SessionStorage> sessionStorage = co_await dependencies.openSessionStorage();

    // Declared portal first so that a failure disposes the registry before the portal.
    Unregistered<PortalController> portal;
    Unregistered<SessionRegistry> registry;
    registry.object = new SessionRegistry(sessionStorage);
    portal.object = new PortalController(PortalStorage(preferences), QList<AppPortal>{AppPortal::management});

    // The TLS back end (OpenSSL's loading and set-up, its cipher list) is made ready on the pool while
    // the restore waits for the credential store: neither on this thread when the sign-in page first
    // asks for its captcha, nor earlier, where loading OpenSSL held up building the start-up screen.
    QThreadPool::globalInstance()->start([] { (void)QSslConfiguration::defaultConfiguration(); });
    // A failed restore leaves the holders as they were; the guards dispose both objects.
    co_await registry.object->restoreAll();
    co_await portal.object->restore();

    // The guard lets go before the holder takes over, so the portal is not disposed a second time
    // when this coroutine ends. The registry stays guarded until its own release further down.
    PortalController *registeredPortal = portal.release();
    PortalControllerHolder::registerInstance(registeredPortal);

    // Coordinators of a failed earlier attempt stop before their contexts are replaced.
    if (auto *menu = DesktopMenuCoordinatorHolder::tryInstance()) {
        menu->dispose();
    }
    if (auto *capability = ManagementCapabilityCoordinatorHolder::tryInstance()) {
        capability->dispose();
    }
    if (auto *permission = ManagementPermissionCoordinatorHolder::tryInstance()) {
        permission->dispose();
    }

    auto *capabilityContext = new CapabilityContext;
    CapabilityContextHolder::registerInstance(capabilityContext);
    auto *permissionContext = new ManagementPermissionContext;
    ManagementPermissionContextHolder::registerInstance(permissionContext);
    auto *menuContext = new DesktopMenuContext;
    DesktopMenuContextHolder::registerInstance(menuContext);

    // Handed over only after the three new contexts, so code that finds this registry in its
    // holder finds this attempt's contexts too.
    SessionRegistry *registeredRegistry = registry.release();
    SessionRegistryHolder::registerInstance(registeredRegistry);

    SessionRefreshCoordinatorHolder::registerInstance(
        new SessionRefreshCoordinator(dependencies.refreshGateway(), registeredRegistry));

    ApiClient &client = dependencies.managementClient();
    AuthLogoutApi logoutApi(AuthApiOperations::of(client), AuthLogoutPayloadStyle::camelCase);
    // Looks the portal up on each call instead of capturing it, so it follows a portal registered
    // later. It answers false for any realm but management and while no portal is registered.
    AuthService::RealmTest isRealmActive = [](SessionRealm realm) {
        const PortalController *current = PortalControllerHolder::tryInstance();
        return realm == SessionRealm::management && current &&
               current->activePortal() == std::optional<AppPortal>(AppPortal::management);
    };
    AuthServiceHolder::registerInstance(
        new AuthService(registeredRegistry, std::move(logoutApi), std::move(isRealmActive)));
    // Needs the registration just above, since it finds the service through the holder, and it
    // comes before the first coordinator starts.
    AuthServiceHolder::forRealm(SessionRealm::management).syncRuntimeAuth();

    auto *menuCoordinator =
        new DesktopMenuCoordinator(menuContext, registeredPortal, registeredRegistry, dependencies.tenantGet);
    // Each of the three coordinators is registered before its start: should start throw, the next
    // attempt still finds it through tryInstance and disposes it.
    DesktopMenuCoordinatorHolder::registerInstance(menuCoordinator);
    menuCoordinator->start();
    auto *capabilityCoordinator = new ManagementCapabilityCoordinator(
        capabilityContext, registeredPortal, registeredRegistry, dependencies.tenantGet);
    ManagementCapabilityCoordinatorHolder::registerInstance(capabilityCoordinator);
    capabilityCoordinator->start();
    auto *permissionCoordinator = new ManagementPermissionCoordinator(
        permissionContext, registeredPortal, registeredRegistry, dependencies.tenantGet);
    ManagementPermissionCoordinatorHolder::registerInstance(permissionCoordinator);
    permissionCoordinator->start();

    // The pointer is borrowed: with the default dependencies the service belongs to
    // s_notifications and is deleted by its releaser, not by the caller.
    co_return notifications;
}
