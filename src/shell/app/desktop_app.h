#pragma once

#include "core/session/management_domain_scope.h"
#include "shell/app/desktop_main_screen_factory.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AuthService;
class DesktopNotificationService;
class DesktopRouter;
class QStackedLayout;
class SessionRegistry;

// The application root: the sign-in page while no management scope is current, otherwise the main
// screen of that scope. A new scope replaces the main screen and closes every dialog open over it.
class DesktopApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApp)

public:
    using LoginPageFactory = std::function<QWidget *()>;

    // Reads the authentication service and the registry from their holders (and fails with their
    // texts while they are empty).
    explicit DesktopApp(DesktopNotificationService *notifications,
                        DesktopMainScreenFactory mainScreenFactory = {},
                        LoginPageFactory loginPageFactory = {}, QWidget *parent = nullptr);
    ~DesktopApp() override;

    // The sign-in page or the main screen, whichever is shown; nullptr before the first showing.
    QWidget *homePage() const { return m_home; }
    DesktopRouter *router() const { return m_router; }
    const std::optional<ManagementDomainScope> &scopeShown() const { return m_scope; }
    // Changes whenever the page navigator is replaced.
    int navigatorKey() const { return m_navigatorKey; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onAuthChanged();
    void rebuild();
    void replaceNavigator();

    QPointer<AuthService> m_auth;
    QPointer<SessionRegistry> m_registry;
    DesktopNotificationService *m_notifications;
    DesktopMainScreenFactory m_mainScreenFactory;
    LoginPageFactory m_loginPageFactory;
    DesktopRouter *m_router = nullptr;
    std::optional<ManagementDomainScope> m_scope;
    int m_navigatorKey = 0;
    int m_builtNavigatorKey = -1;
    QWidget *m_home = nullptr;
    QStackedLayout *m_layout;
    QMetaObject::Connection m_registryConnection;
    QMetaObject::Connection m_identityConnection;
};
