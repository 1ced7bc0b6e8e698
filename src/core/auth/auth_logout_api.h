#pragma once

#include "core/auth/auth_api_operations.h"

// The key spelling of the sign-out body; start-up uses camelCase.
enum class AuthLogoutPayloadStyle
{
    camelCase,
    snakeCase
};

class AuthLogoutApi final
{
public:
    AuthLogoutApi(AuthApiOperations operations, AuthLogoutPayloadStyle style);

    // POST "/auth/logout", bound to the current session like any ordinary request (the client never
    // refreshes for it). A failed envelope throws ApiException with its message (else "退出登录失败").
    QCoro::Task<void> logout(QString clientId, QString refreshToken);

    Json buildPayload(const QString &clientId, const QString &refreshToken) const;
    AuthLogoutPayloadStyle style() const { return m_style; }

private:
    AuthApiOperations m_operations;
    AuthLogoutPayloadStyle m_style;
};
