#pragma once

#include "core/auth/auth_api_operations.h"
#include "core/auth/captcha_model.h"
#include "core/auth/login_result_model.h"

// The sign-in routes. Both are public: the client sends them without a session binding or a token.
class AuthApi final
{
public:
    explicit AuthApi(AuthApiOperations operations);

    // GET "/auth/code". A failed envelope, or one without data, throws ApiException with the
    // envelope's message (else "获取验证码失败") and code; malformed data throws TypeError.
    QCoro::Task<CaptchaModel> getCaptcha();

    // The encrypted POST "/auth/login". A failed envelope, or one without data, throws ApiException
    // with the envelope's message (else "登录失败") and code.
    QCoro::Task<LoginResultModel> login(QString code, QString password, QString username, QString uuid);

    // Keys in the order the service expects; "clientId" and "deviceType" from the runtime context.
    static Json buildLoginPayload(const QString &code, const QString &password, const QString &username,
                                  const QString &uuid);

private:
    AuthApiOperations m_operations;
};
