/*
 * Keeps one page in a stacked layout and swaps it when the registry's management scope changes.
 * The first show event creates the router, reads the scope, subscribes to the registry and its
 * identity notifier, and builds the first page. Later notifications go through onAuthChanged,
 * which raises the navigator key when the scope differs; rebuild makes a new page when that key is
 * not the one it last built.
 */
#include "shell/app/desktop_app.h"

#include "core/auth/auth_service.h"
#include "core/errors.h"
#include "core/session/session_registry.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "shell/navigation/desktop_router.h"
#include "shell/sign_in/desktop_login_page.h"

#include <QtCore/QLocale>
#include <QtWidgets/QStackedLayout>

DesktopApp::DesktopApp(DesktopNotificationService *notifications, DesktopMainScreenFactory mainScreenFactory,
                       LoginPageFactory loginPageFactory, QWidget *parent)
    : QWidget(parent)
    , m_auth(&AuthServiceHolder::forRealm(SessionRealm::management))
    , m_registry(&SessionRegistryHolder::instance())
    , m_notifications(notifications)
    , m_mainScreenFactory(mainScreenFactory ? std::move(mainScreenFactory)
                                            : defaultDesktopMainScreenFactory())
    , m_loginPageFactory(std::move(loginPageFactory))
    , m_layout(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("desktop-app"));
    setAutoFillBackground(true);
    // The toolkit's own texts (context menus of text fields and the like) stay in English.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!m_loginPageFactory) {
        m_loginPageFactory = [] { return new DesktopLoginPage; };
    }
}

DesktopApp::~DesktopApp()
{
    // Cut first, so that a change raised while the page is being deleted cannot call onAuthChanged
    // on a half-destroyed object.
    disconnect(m_registryConnection);
    disconnect(m_identityConnection);
    // The pages hold the router they were given: they go before it.
    delete m_home;
    if (m_router) {
        m_router->dispose();
    }
}

void DesktopApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again after a hide; an existing router means the set-up and the
    // subscriptions are already done.
    if (m_router) {
        return;
    }
    m_router = new DesktopRouter(this);
    if (m_registry) {
        m_scope = m_registry->managementDomainScope();
        m_registryConnection =
            connect(m_registry.data(), &ChangeNotifier::changed, this, &DesktopApp::onAuthChanged);
        m_identityConnection = connect(m_registry->identityNotifier(), &ChangeNotifier::changed, this,
                                       &DesktopApp::onAuthChanged);
    }
    rebuild();
}

void DesktopApp::onAuthChanged()
{
    std::optional<ManagementDomainScope> scope =
        m_registry ? m_registry->managementDomainScope() : std::optional<ManagementDomainScope>();
    // A notification that leaves the scope equal keeps the page, the router's state and the open
    // dialogs.
    if (scope != m_scope) {
        m_scope = std::move(scope);
        replaceNavigator();
        m_router->reset();
    }
    if (isVisible()) {
        rebuild();
    }
}

void DesktopApp::replaceNavigator()
{
    ++m_navigatorKey;
    // The dialogs stacked over the old page belong to its navigator and go with it.
    if (DesktopModalStack *stack = DesktopModalStack::existingFor(this)) {
        for (DesktopModalRoute *route : stack->routes()) {
            route->close();
        }
    }
}

void DesktopApp::rebuild()
{
    // The keys start at 0 and -1, so the first call builds. Then both are 0 and further calls
    // return here, until a new scope makes it 1 against 0.
    if (m_builtNavigatorKey == m_navigatorKey && m_home) {
        return;
    }
    m_builtNavigatorKey = m_navigatorKey;
    QWidget *previous = m_home;
    if (m_scope) {
        // Held weakly, because the main screen may keep signOut longer than the service lives. The
        // lambda has no co_await or co_return, so its StateError is thrown by the call itself, not
        // when the task is awaited.
        QPointer<AuthService> auth = m_auth;
        std::function<QCoro::Task<void>()> signOut = [auth]() -> QCoro::Task<void> {
            if (!auth) {
                throw StateError(
                    QStringLiteral("AuthService has not been initialized for realm: management."));
            }
            return auth->logout();
        };
        const DesktopMainScreenArguments arguments{m_router, std::move(signOut), m_notifications, *m_scope};
        m_home = m_mainScreenFactory(arguments);
    } else {
        m_home = m_loginPageFactory();
    }
    m_layout->addWidget(m_home);
    // The new page becomes current before the old one leaves the layout, so the stack is not empty
    // in between.
    m_layout->setCurrentWidget(m_home);
    if (previous) {
        m_layout->removeWidget(previous);
        previous->hide();
        // The old page may be the one whose call notified the registry; it goes once that call returns.
        previous->deleteLater();
    }
}
