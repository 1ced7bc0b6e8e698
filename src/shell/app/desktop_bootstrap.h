#pragma once

#include "core/tenant/api_get_operation.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class DesktopNotificationService;
class PreferenceStore;
class SessionRefreshGateway;
class SessionStorage;

// The outside pieces start-up works with. The defaults are the real ones; tests replace some.
struct DesktopBootstrapDependencies
{
    // Configures the main window (sizes, centres and shows it).
    std::function<QCoro::Task<void>()> configureWindow;
    // The process's notification service (owned by whoever gives it).
    std::function<DesktopNotificationService *()> notifications;
    // Pins and checks the build environment; throws StateError.
    std::function<void()> checkEnvironment;
    // The initialised preference store (owned by whoever gives it).
    std::function<QCoro::Task<PreferenceStore *>()> openPreferences;
    std::function<QCoro::Task<std::shared_ptr<SessionStorage>>()> openSessionStorage;
    std::function<std::shared_ptr<SessionRefreshGateway>()> refreshGateway;
    // The management realm's API client (lives for the process).
    std::function<ApiClient &()> managementClient;
    // The GET the menu, capability and permission coordinators read through.
    ApiGetOperation tenantGet;

    // The application's own pieces, configuring the given main window.
    static DesktopBootstrapDependencies forWindow(QWidget *window);
};

// Creates every long-lived service of the process in a fixed order and hands each to its holder.
class DesktopBootstrap final
{
public:
    DesktopBootstrap() = delete;

    // Completes with the notification service; fails with whatever failed. A later attempt reuses
    // the configured window, the notification service and the API clients, and replaces (disposing)
    // what an earlier attempt registered.
    static QCoro::Task<DesktopNotificationService *> run(DesktopBootstrapDependencies dependencies);

    // The process's notification service over the platform client, made on first use.
    static DesktopNotificationService *notifications();
    // Forgets the window configuration and deletes the notification service; for tests.
    static void resetForTesting();

private:
    static QCoro::Task<void> configureWindowOnce(std::function<QCoro::Task<void>()> configure);
};
