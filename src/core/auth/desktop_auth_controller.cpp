/*
 * Gives the sign-in page one object to watch by wrapping a LoginController. Calls and getters pass
 * straight through to it, and its change signal is sent on as this object's own, so no sign-in
 * state is stored here. The default constructor builds the repository around the management
 * AuthService, which must be registered by then.
 */
#include "core/auth/desktop_auth_controller.h"

#include "core/auth/auth_service.h"
#include "core/net/api_client.h"

namespace {

LoginRepository managementRepository()
{
    // Looked up first, so a missing service throws StateError before the API is put together.
    AuthService &service = AuthServiceHolder::forRealm();
    return LoginRepository(AuthApi(AuthApiOperations::of(ApiClient::forRealm())), &service);
}

} // namespace

DesktopAuthController::DesktopAuthController(QObject *parent)
    : DesktopAuthController(managementRepository(), parent)
{}

DesktopAuthController::DesktopAuthController(LoginRepository repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_loginController(new LoginController(std::move(repository), this))
{
    // The inner controller is a QObject child of this one, so it needs no deletion in the
    // destructor.
    m_relay = connect(m_loginController, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopAuthController::~DesktopAuthController() = default;

QCoro::Task<void> DesktopAuthController::loadCaptcha()
{
    return m_loginController->loadCaptcha();
}

QCoro::Task<bool> DesktopAuthController::login(QString code, QString password, QString username)
{
    return m_loginController->login(std::move(code), std::move(password), std::move(username));
}

bool DesktopAuthController::isLoading() const
{
    return captchaLoading() || loginLoading();
}

bool DesktopAuthController::captchaLoading() const
{
    return m_loginController->captchaLoading();
}

bool DesktopAuthController::loginLoading() const
{
    return m_loginController->loginLoading();
}

std::optional<QString> DesktopAuthController::captchaError() const
{
    return m_loginController->captchaError();
}

QString DesktopAuthController::captchaImage() const
{
    return m_loginController->captchaImage();
}

std::optional<QString> DesktopAuthController::errorMessage() const
{
    return m_loginController->errorMessage();
}

std::optional<QString> DesktopAuthController::sessionRestoreNotice() const
{
    return m_loginController->sessionRestoreNotice();
}

void DesktopAuthController::dispose()
{
    // Cut first, so a change sent while the inner controller is disposed is not passed on.
    disconnect(m_relay);
    m_loginController->dispose();
    ChangeNotifier::dispose();
}
