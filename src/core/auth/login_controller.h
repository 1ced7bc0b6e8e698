#pragma once

#include "core/auth/login_repository.h"
#include "core/change_notifier.h"

#include <optional>

// The sign-in state the sign-in page shows: the captcha, its loading and error, the sign-in's
// loading and its last error.
class LoginController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginController)

public:
    explicit LoginController(LoginRepository repository, QObject *parent = nullptr);

    // Keeps the previous captcha when the load fails. The page starts no second load meanwhile.
    QCoro::Task<void> loadCaptcha();
    // True once the session is committed. A rejected sign-in asks for a new captcha.
    QCoro::Task<bool> login(QString code, QString password, QString username);

    std::optional<QString> sessionRestoreNotice() const;
    const QString &captchaUuid() const { return m_captchaUuid; }
    const QString &captchaImage() const { return m_captchaImage; }
    bool captchaLoading() const { return m_captchaLoading; }
    const std::optional<QString> &captchaError() const { return m_captchaError; }
    bool loginLoading() const { return m_loginLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

private:
    void finishLogin(bool succeeded, std::exception_ptr failure);

    LoginRepository m_repository;
    QString m_captchaUuid;
    QString m_captchaImage;
    bool m_captchaLoading = false;
    std::optional<QString> m_captchaError;
    bool m_loginLoading = false;
    std::optional<QString> m_errorMessage;
};
