#pragma once

#include "core/auth/login_controller.h"

// The sign-in page's controller: owns one LoginController and relays its state and changes.
class DesktopAuthController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAuthController)

public:
    // Over the management realm's API client and the service of AuthServiceHolder::forRealm()
    // (which fails while no service is registered).
    explicit DesktopAuthController(QObject *parent = nullptr);
    explicit DesktopAuthController(LoginRepository repository, QObject *parent = nullptr);
    ~DesktopAuthController() override;

    QCoro::Task<void> loadCaptcha();
    QCoro::Task<bool> login(QString code, QString password, QString username);

    bool isLoading() const;
    bool captchaLoading() const;
    bool loginLoading() const;
    std::optional<QString> captchaError() const;
    QString captchaImage() const;
    std::optional<QString> errorMessage() const;
    std::optional<QString> sessionRestoreNotice() const;

    LoginController *loginController() const { return m_loginController; }

    // Stops listening to the LoginController and disposes it, then disposes itself.
    void dispose() override;

private:
    LoginController *m_loginController;
    QMetaObject::Connection m_relay;
};
