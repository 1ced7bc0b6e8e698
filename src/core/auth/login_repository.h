#pragma once

#include "core/auth/auth_api.h"

#include <QtCore/QPointer>

#include <optional>

class AuthService;

// Signs in through the API, then stores the session through the authentication service.
class LoginRepository final
{
public:
    LoginRepository(AuthApi api, AuthService *service);

    QCoro::Task<CaptchaModel> getCaptcha();
    // Completes only after the registry has committed the session, or fails (an empty openid
    // stores no subject id).
    QCoro::Task<LoginResultModel> login(QString code, QString password, QString username, QString uuid);
    std::optional<QString> sessionRestoreNotice() const;

private:
    AuthApi m_api;
    QPointer<AuthService> m_service;
};
